/*
 * Turns a folder path into the browser's sorted list. ListFirmwareFolder adds a ".." entry (not at
 * the root), then lets the platform's ReadFolderEntries append sub-folders and firmware files.
 * BuildListModel formats each entry's time in local time, makes parent, folder or file items and
 * sorts them. FolderToShow keeps the saved folder only when it can really be opened for listing.
 */
#include "firmware/listing.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "firmware/listing_twins.h"
#include "firmware/local_time.h"
#include "firmware/utf8_path.h"
#include "firmware/volumes.h"

namespace tavlin {
namespace fs = std::filesystem;

bool HasFirmwareExtension(const std::string& name) {
  const std::string ext = kFirmwareExtension;
  return name.size() >= ext.size() &&
         name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
}

std::time_t TimeTFromFileTime(fs::file_time_type t) {
  auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
}

std::vector<DirEntry> ListFirmwareFolder(const std::string& folder) {
  std::vector<DirEntry> entries;
  std::string dir = folder;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir != "/") {
    DirEntry up{"..", true, 0, 0};
    std::error_code ec;
    // The parent's time is read through "dir/.."; when that fails, ".." keeps mtime 0.
    auto t = fs::last_write_time(PathFromUtf8(dir) / "..", ec);
    if (!ec) up.mtime = TimeTFromFileTime(t);
    entries.push_back(up);
  }
  // Vanished, no access: an empty list, no message.
  if (!ReadFolderEntries(folder, entries)) return {};
  // A failed read returns {} above, which also drops the ".." pushed earlier.
  return entries;
}

std::string FolderToShow(const std::string& saved) {
  std::error_code ec;
  if (!saved.empty() && fs::is_directory(PathFromUtf8(saved), ec)) {
    // is_directory alone also passes a folder without read access, so a directory_iterator probe
    // must succeed too.
    fs::directory_iterator probe(PathFromUtf8(saved), ec);
    if (!ec) return saved;
  }
  return FallbackFolder(SystemPathStyle());
}

std::string FormatLocalTime(std::time_t t) {
  const std::tm tm = LocalCalendar(t);
  // tm_year counts from 1900 and tm_mon from 0; an unconvertible time arrives here as all-zero
  // fields.
  return FormatListDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                        tm.tm_hour, tm.tm_min);
}

std::vector<ListItem> BuildListModel(const std::vector<DirEntry>& entries) {
  std::vector<ListItem> items;
  items.reserve(entries.size());
  for (const DirEntry& e : entries) {
    const std::string date = FormatLocalTime(e.mtime);
    if (e.name == "..") {
      items.push_back(MakeParentItem(date));
    } else if (e.is_dir) {
      items.push_back(MakeFolderItem(e.name, date));
    } else {
      items.push_back(MakeFileItem(e.name, e.size, date));
    }
  }
  // Items are sorted only after all are built, so the order does not depend on the order the
  // system listed the entries.
  SortListItems(items);
  return items;
}

std::vector<ListItem> BuildFolderList(const std::string& folder) {
  return BuildListModel(ListFirmwareFolder(folder));
}

}  // namespace tavlin
