// Reading a folder for the file browser and turning it into the sorted list
// model the window shows. The reading of a folder's entries is a platform
// twin (listing_twins.h): listing_posix.cpp (one stat per entry, relative
// to the open folder) and listing_win32.cpp (std::filesystem over UTF-16
// names).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "firmware/browser.h"

namespace tavlin {

// Extension of firmware files; matched case-sensitively.
inline constexpr const char* kFirmwareExtension = ".zarvel";

struct DirEntry {
  std::string name;
  bool is_dir = false;
  std::uint64_t size = 0;  // bytes, files only
  std::time_t mtime = 0;   // last write, seconds since the epoch
};

// The entries the browser shows for `folder` ("/"-separated path): ".."
// for every folder except the root "/", then sub-folders (a folder named
// x.zarvel is listed once, as a folder) and files ending in ".zarvel".
// A folder that cannot be read gives an empty list; nothing is thrown.
std::vector<DirEntry> ListFirmwareFolder(const std::string& folder);

// The folder the browser opens at start-up: `saved` when it can be listed,
// else the fallback "/" (which the window then also stores as WorkDir, so
// it is what the settings file keeps).
std::string FolderToShow(const std::string& saved);

// "dd.mm.yyyy hh:mm" of `t` in local time.
std::string FormatLocalTime(std::time_t t);

// List items for `entries`, sorted as the window shows them.
std::vector<ListItem> BuildListModel(const std::vector<DirEntry>& entries);

// ListFirmwareFolder + BuildListModel: what ListFolder displays.
std::vector<ListItem> BuildFolderList(const std::string& folder);

}  // namespace tavlin
