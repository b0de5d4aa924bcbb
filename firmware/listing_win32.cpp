// Reading a folder on Windows: std::filesystem over the UTF-16 names the
// system keeps.
#include <chrono>
#include <filesystem>
#include <system_error>

#include "firmware/listing.h"
#include "firmware/utf8_path.h"

namespace tavlin {
namespace fs = std::filesystem;
namespace {

std::time_t ToTimeT(fs::file_time_type t) {
  auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
}

}  // namespace

std::vector<DirEntry> ListFirmwareFolder(const std::string& folder) {
  std::vector<DirEntry> entries;
  std::error_code ec;
  fs::directory_iterator it(PathFromUtf8(folder), ec);
  if (ec) return entries;  // vanished, no access: an empty list, no message

  std::string dir = folder;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir != "/") {
    DirEntry up{"..", true, 0, 0};
    auto t = fs::last_write_time(PathFromUtf8(dir) / "..", ec);
    if (!ec) up.mtime = ToTimeT(t);
    entries.push_back(up);
  }
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& e = *it;
    DirEntry entry;
    entry.name = Utf8FromPath(e.path().filename());
    std::error_code entry_ec;
    entry.is_dir = e.is_directory(entry_ec);
    if (!entry.is_dir && !HasFirmwareExtension(entry.name)) continue;
    if (!entry.is_dir) {
      std::uintmax_t size = e.file_size(entry_ec);
      entry.size = entry_ec ? 0 : size;
    }
    auto t = e.last_write_time(entry_ec);
    entry.mtime = entry_ec ? 0 : ToTimeT(t);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace tavlin
