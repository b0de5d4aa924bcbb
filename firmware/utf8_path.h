// File and folder names inside the program are UTF-8 on every system: the
// window's texts, the command line's arguments, Tavlin.ini and the messages
// all carry them so. std::filesystem and the C library take a plain
// std::string in the system's 8-bit code page on Windows, where a Cyrillic
// folder would not be found; every name crosses into the file system through
// these calls instead.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavlin {

// The path named by UTF-8 `utf8`. Bytes that are not UTF-8 become U+FFFD on
// Windows (such a name cannot exist there); elsewhere they stay as they are.
std::filesystem::path PathFromUtf8(std::string_view utf8);

// The UTF-8 name of `path`.
std::string Utf8FromPath(const std::filesystem::path& path);

// std::fopen for a UTF-8 name.
std::FILE* OpenUtf8File(const std::string& utf8, const char* mode);

// The program's arguments in UTF-8, for main() to parse: on Windows taken
// from the wide command line (main's `argv` is in the 8-bit code page,
// where a Cyrillic name may already have turned into question marks); here
// `argv` as it came.
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, char** argv);
  Utf8Arguments(const Utf8Arguments&) = delete;
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;

  int argc() const { return static_cast<int>(args_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> args_;
  std::vector<char*> pointers_;  // into args_, with a closing null
};

}  // namespace tavlin
