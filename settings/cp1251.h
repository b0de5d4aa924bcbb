// Windows-1251, the 8-bit code page of the unit's texts and of settings
// files from earlier installations, to and from UTF-8.
#pragma once

#include <optional>
#include <string>

namespace tavlin {

// Every byte has a meaning except 0x98, which becomes U+FFFD.
std::string Cp1251ToUtf8(const std::string& bytes);

// nullopt when `utf8` is not valid UTF-8 or holds a character that
// Windows-1251 cannot represent (`*bad` then names it, as UTF-8 text).
std::optional<std::string> Utf8ToCp1251(const std::string& utf8,
                                        std::string* bad = nullptr);

// True when `bytes` is well-formed UTF-8.
bool IsValidUtf8(const std::string& bytes);

}  // namespace tavlin
