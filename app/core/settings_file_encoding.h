// The byte form "Tavlin.ini" is written in. On Windows the file is written in
// Windows-1251 whenever every character fits, so that earlier installations
// that read it in the system code page see the same folder; otherwise, and
// on Linux, in UTF-8. Reading accepts both either way.
#pragma once

#include <string>

namespace tavlin {

enum class SettingsEncoding { kUtf8, kCp1251WhenItFits };

// The encoding this system writes: settings_file_encoding_posix.cpp and
// settings_file_encoding_win32.cpp are chosen by the build.
SettingsEncoding SystemSettingsEncoding();

// The bytes of the file for its UTF-8 `text`: Windows-1251 when asked for
// and every character has a byte there, the UTF-8 text unchanged otherwise.
std::string EncodeSettingsText(const std::string& text,
                               SettingsEncoding encoding);

}  // namespace tavlin
