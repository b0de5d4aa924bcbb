// Reading a folder here: readdir, and one fstatat per entry relative to the
// open folder. std::filesystem stats a file once for its size and again for
// its time, each time by its whole path; a folder of 10,000 firmware files
// listed a third slower that way.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "firmware/listing_twins.h"

namespace tavlin {

bool ReadFolderEntries(const std::string& folder,
                       std::vector<DirEntry>& entries) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()),
                                                closedir);
  if (!dir) return false;
  const int fd = dirfd(dir.get());
  while (const dirent* d = readdir(dir.get())) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
      continue;
    DirEntry entry;
    entry.name = d->d_name;
    // A plain file of another kind is passed over without a stat; links
    // and entries of unknown type are stat'ed to see what they lead to.
    const bool may_be_folder =
        d->d_type == DT_DIR || d->d_type == DT_LNK || d->d_type == DT_UNKNOWN;
    if (!may_be_folder && !HasFirmwareExtension(entry.name)) continue;
    struct stat st;
    if (fstatat(fd, d->d_name, &st, 0) == 0) {
      entry.is_dir = S_ISDIR(st.st_mode);
      if (!entry.is_dir && !HasFirmwareExtension(entry.name)) continue;
      // A device or pipe named *.zarvel shows no size, as a file that
      // cannot be measured.
      if (S_ISREG(st.st_mode))
        entry.size = static_cast<std::uint64_t>(st.st_size);
      entry.mtime = st.st_mtime;
    } else if (!HasFirmwareExtension(entry.name)) {
      continue;  // a broken link of another name
    }
    // A broken link named *.zarvel is listed without size or time, and the
    // double click then says the file cannot be opened.
    entries.push_back(std::move(entry));
  }
  return true;
}

}  // namespace tavlin
