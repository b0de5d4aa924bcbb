// What listing.cpp shares with the platform twins that read a folder
// (listing_posix.cpp, listing_win32.cpp).
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "firmware/listing.h"

namespace tavlin {

// Appends `folder`'s sub-folders and files ending in kFirmwareExtension
// (not "." or ".."). False when the folder cannot be read.
bool ReadFolderEntries(const std::string& folder,
                       std::vector<DirEntry>& entries);

// Whether `name` ends in kFirmwareExtension.
bool HasFirmwareExtension(const std::string& name);

// A file time as seconds since the epoch.
std::time_t TimeTFromFileTime(std::filesystem::file_time_type t);

}  // namespace tavlin
