// A fresh folder under the system's temp folder, removed with the test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace tavlin::testing {

// Owns one uniquely named folder under the system temp folder for the length of a test. Copying is
// deleted because the destructor removes the whole tree, so a copy could delete it early or twice.
class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("tavlin-fw-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string path() const { return path_.string(); }
  // Joins the name without checking that it exists, so tests also use it for paths meant to be
  // missing.
  std::string File(const std::string& name) const {
    return (path_ / name).string();
  }
  std::string Write(const std::string& name,
                    const std::vector<std::uint8_t>& bytes) const {
    // Binary mode writes the bytes unchanged. Opening truncates, so a repeated write to one name
    // replaces its content.
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return File(name);
  }
  std::string WriteText(const std::string& name,
                        const std::string& text) const {
    // Binary mode keeps "\r\n" and non-UTF-8 bytes exactly as given.
    std::ofstream out(path_ / name, std::ios::binary);
    out << text;
    return File(name);
  }

 private:
  std::filesystem::path path_;
};

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file. A missing file gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tavlin::testing
