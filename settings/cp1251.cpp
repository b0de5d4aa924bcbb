/*
 * Converts text between Windows-1251 bytes and UTF-8. Bytes below 0x80 stay as they are, 0xC0 to
 * 0xFF map to one contiguous block of code points, and only 0x80 to 0xBF are looked up in kHigh.
 * The reverse direction decodes each UTF-8 sequence with DecodeUtf8, then applies the same two
 * rules or searches the same table.
 */
#include "settings/cp1251.h"

#include <cstdint>

namespace tavlin {
namespace {

// Code points of bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F.
constexpr char32_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// Example: 0xC5 gives 0x0410 + 5 = U+0415, and 0x41 stays 0x41.
char32_t CodePointOf(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
  return kHigh[byte - 0x80];
}

// Writes cp as 1 to 4 bytes chosen by its size; for U+0410 the two-byte branch gives 0xC0|0x10 =
// 0xD0, then 0x80|0x10 = 0x90.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at `i`; false when it is malformed.
bool DecodeUtf8(const std::string& s, std::size_t& i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra = 0;
  if (b0 < 0x80) {
    cp = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    cp = b0 & 0x1F;
    extra = 1;
  } else if ((b0 & 0xF0) == 0xE0) {
    cp = b0 & 0x0F;
    extra = 2;
  } else if ((b0 & 0xF8) == 0xF0) {
    cp = b0 & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // Refuses a lead byte whose continuation bytes would run past the end of s.
  if (extra > 0 && i + extra >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are malformed.
  static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // Example: C0 80 decodes to 0, but a two-byte form needs at least 0x80, so it is refused.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return false;
  }
  // On failure i stays at the start of the sequence; only a success moves it past the sequence.
  i += extra + 1;
  return true;
}

}  // namespace

std::string Cp1251ToUtf8(const std::string& bytes) {
  std::string out;
  // This is a size hint only, because bytes that map above U+07FF take three UTF-8 bytes each.
  out.reserve(bytes.size() * 2);
  for (char c : bytes)
    AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
  return out;
}

bool IsValidUtf8(const std::string& bytes) {
  std::size_t i = 0;
  char32_t cp = 0;
  while (i < bytes.size()) {
    if (!DecodeUtf8(bytes, i, cp)) return false;
  }
  return true;
}

std::optional<std::string> Utf8ToCp1251(const std::string& utf8,
                                        std::string* bad) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t start = i;
    char32_t cp = 0;
    if (!DecodeUtf8(utf8, i, cp)) {
      // Malformed input is named by its first byte alone, which may not be valid UTF-8 on its own.
      if (bad) *bad = utf8.substr(start, 1);
      return std::nullopt;
    }
    int byte = -1;
    if (cp < 0x80) {
      byte = static_cast<int>(cp);
    } else if (cp >= 0x0410 && cp <= 0x044F) {
      byte = static_cast<int>(0xC0 + (cp - 0x0410));
    } else if (cp != 0xFFFD) {
      for (int k = 0; k < 64; ++k) {
        if (kHigh[k] == cp) {
          byte = 0x80 + k;
          break;
        }
      }
    }
    if (byte < 0) {
      // Here the whole decoded sequence is named, not just its first byte.
      if (bad) *bad = utf8.substr(start, i - start);
      return std::nullopt;
    }
    out += static_cast<char>(byte);
  }
  return out;
}

}  // namespace tavlin
