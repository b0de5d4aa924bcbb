// Here the file system takes the bytes of a name as they are.
#include "firmware/utf8_path.h"

namespace tavlin {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::string(utf8));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  return path.native();
}

Utf8Arguments::Utf8Arguments(int argc, char** argv)
    : args_(argv, argv + argc) {
  for (std::string& a : args_) pointers_.push_back(a.data());
  pointers_.push_back(nullptr);
}

std::FILE* OpenUtf8File(const std::string& utf8, const char* mode) {
  return std::fopen(utf8.c_str(), mode);
}

}  // namespace tavlin
