// The program's settings file "Tavlin.ini" in the start folder: section
// "Настройки" with the file list's view style and the last folder shown.
#pragma once

#include <string>

namespace tavlin {

inline constexpr const char* kSettingsFileName = "Tavlin.ini";

// View styles of the file list as stored in the file.
inline constexpr int kViewIcon = 0;    // large icons
inline constexpr int kViewList = 2;    // list
inline constexpr int kViewReport = 3;  // details (also the default)

// 0, 2 and 3 stand; any other value (1 included) means details, so 3 is
// what the next close writes.
int NormalizeViewStyle(int value);

struct AppSettings {
  int view_style = kViewReport;  // always 0, 2 or 3 after reading
  std::string work_dir;          // UTF-8
};

// `start_dir` + "/Tavlin.ini".
std::string SettingsFilePath(const std::string& start_dir);

// Reads the file (UTF-8 with or without BOM, or Windows-1251 from earlier
// installations). A missing or unreadable file, or a missing key, gives the
// defaults: view style 3 and `start_dir` as the folder.
AppSettings ReadSettingsFile(const std::string& path,
                             const std::string& start_dir);

struct SettingsWriteResult {
  bool ok = false;
  std::string message;  // Russian reason when !ok
};

// Writes the two keys in UTF-8 (Cyrillic as plain text; Windows-1251 on
// Windows when it fits, see settings_file_encoding.h), keeping other
// sections and keys of an existing file. Written to a temporary file in the
// same folder and renamed over `path`, so a failure leaves the old file.
SettingsWriteResult WriteSettingsFile(const std::string& path,
                                      const AppSettings& settings);

}  // namespace tavlin
