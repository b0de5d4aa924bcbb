/*
 * POSIX builds write the settings file in UTF-8 only, whatever its characters.
 */
#include "app/core/settings_file_encoding.h"

namespace tavlin {

SettingsEncoding SystemSettingsEncoding() { return SettingsEncoding::kUtf8; }

}  // namespace tavlin
