// Reading a folder on Windows: std::filesystem over the UTF-16 names the
// system keeps.
#include <filesystem>
#include <system_error>

#include "firmware/listing_twins.h"
#include "firmware/utf8_path.h"

namespace tavlin {
namespace fs = std::filesystem;

bool ReadFolderEntries(const std::string& folder,
                       std::vector<DirEntry>& entries) {
  std::error_code ec;
  fs::directory_iterator it(PathFromUtf8(folder), ec);
  if (ec) return false;
  // increment(ec) ends the loop on an error instead of throwing; the entries read so far stay and
  // true is still returned.
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& e = *it;
    DirEntry entry;
    entry.name = Utf8FromPath(e.path().filename());
    std::error_code entry_ec;
    // When the type cannot be read, is_directory gives false, so the entry is kept only if its
    // name ends in the extension.
    entry.is_dir = e.is_directory(entry_ec);
    if (!entry.is_dir && !HasFirmwareExtension(entry.name)) continue;
    if (!entry.is_dir) {
      std::uintmax_t size = e.file_size(entry_ec);
      // A size or (below) a time that cannot be read shows as 0 rather than dropping the entry.
      entry.size = entry_ec ? 0 : size;
    }
    auto t = e.last_write_time(entry_ec);
    entry.mtime = entry_ec ? 0 : TimeTFromFileTime(t);
    entries.push_back(std::move(entry));
  }
  return true;
}

}  // namespace tavlin
