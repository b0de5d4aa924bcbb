// UTF-8 and the UTF-16 of the Windows "W" calls. Windows only.
#pragma once

#include <string>
#include <string_view>

namespace tavlin {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace tavlin
