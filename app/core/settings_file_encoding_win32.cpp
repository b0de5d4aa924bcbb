/*
 * Windows builds ask for Windows-1251 whenever every character of the text fits.
 */
#include "app/core/settings_file_encoding.h"

namespace tavlin {

SettingsEncoding SystemSettingsEncoding() {
  return SettingsEncoding::kCp1251WhenItFits;
}

}  // namespace tavlin
