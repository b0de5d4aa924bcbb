#include "firmware/atomic_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "firmware/firmware_texts.h"

namespace tavlin {

AtomicWriteResult WriteFileAtomically(const std::string& path,
                                      std::span<const ByteRun> runs) {
  AtomicWriteResult result;
  const std::string temp = path + ".tavlin-part";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) {
    result.message = std::string(texts::kCannotCreatePrefix) + path;
    return result;
  }
  bool ok = true;
  for (const ByteRun& run : runs) {
    if (!ok) break;
    ok = std::fwrite(run.data, 1, run.size, f) == run.size;
  }
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (!ok) {
    std::filesystem::remove(temp, ec);
    result.message = std::string(texts::kCannotWritePrefix) + path;
    return result;
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    result.message = std::string(texts::kCannotReplacePrefix) + path;
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace tavlin
