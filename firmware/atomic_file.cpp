/*
 * Maps an errno value to the operator's reason text, grouping related codes under one reason.
 */
#include "firmware/atomic_file.h"

#include <cerrno>

#include "firmware/firmware_texts.h"

namespace tavlin {

std::string WriteFailureReason(int error_code) {
  switch (error_code) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return texts::kReasonNoSpace;
    case EACCES:
    case EPERM:
      return texts::kReasonNoAccess;
#ifdef EROFS
    case EROFS:
      return texts::kReasonReadOnlyFs;
#endif
    case ENOENT:
    case ENOTDIR:
      return texts::kReasonNoFolder;
    case ENAMETOOLONG:
      return texts::kReasonNameTooLong;
#ifdef ELOOP
    case ELOOP:
      return texts::kReasonLinkLoop;
#endif
    case EISDIR:
      return texts::kReasonIsFolder;
    default:
      // An unlisted code, for example 5, yields kReasonSystemCode followed by "5".
      return texts::kReasonSystemCode + std::to_string(error_code);
  }
}

}  // namespace tavlin
