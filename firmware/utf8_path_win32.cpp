// Windows names are UTF-16: each UTF-8 name is converted at the boundary and
// the wide calls are used, whatever the system's 8-bit code page is.
#include <windows.h>
#include <shellapi.h>

#include <climits>

#include "firmware/utf8_path.h"
#include "firmware/wide_text_win32.h"

namespace tavlin {

std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()),
                                    nullptr, 0);
  std::wstring wide(n > 0 ? std::size_t(n) : 0, L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()),
                        wide.data(), n);
  }
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty() || wide.size() > INT_MAX) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string utf8(n > 0 ? std::size_t(n) : 0, '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(),
                        n, nullptr, nullptr);
  }
  return utf8;
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(WideFromUtf8(utf8));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  return Utf8FromWide(path.native());
}

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr && count == argc) {
    for (int i = 0; i < count; ++i) args_.push_back(Utf8FromWide(wide[i]));
  } else {
    // The runtime split the line differently: keep what main() was given.
    args_.assign(argv, argv + argc);
  }
  if (wide != nullptr) LocalFree(wide);
  for (std::string& a : args_) pointers_.push_back(a.data());
  pointers_.push_back(nullptr);
}

std::FILE* OpenUtf8File(const std::string& utf8, const char* mode) {
  return _wfopen(WideFromUtf8(utf8).c_str(), WideFromUtf8(mode).c_str());
}

}  // namespace tavlin
