/*
 * Turns the settings file's UTF-8 text into its bytes: Windows-1251 when asked for and
 * convertible, otherwise UTF-8 unchanged.
 */
#include "app/core/settings_file_encoding.h"

#include "settings/cp1251.h"

namespace tavlin {

std::string EncodeSettingsText(const std::string& text,
                               SettingsEncoding encoding) {
  if (encoding == SettingsEncoding::kCp1251WhenItFits) {
    if (auto bytes = Utf8ToCp1251(text)) return *bytes;
  }
  return text;
}

}  // namespace tavlin
