// Firmware files and emulated units for the command line's tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "firmware/firmware_image.h"

namespace tavlin::cli::testing {

using Bytes = std::vector<std::uint8_t>;

// A file of `layout` with the program and/or settings area, each byte a
// pattern that differs from its neighbours and from erased flash (0xFF).
inline Bytes MakeFile(const KindLayout& layout, bool program, bool settings,
                      std::uint8_t seed = 1) {
  Bytes f(kHeaderSize, 0);
  f[kHdrKind] = layout.kind;
  if (program) {
    f[kHdrExtraMark] = layout.extra_mark;
    f[kHdrMarkA] = layout.mark_a;
    f[kHdrMarkB] = layout.mark_b;
    for (std::size_t i = 0; i < layout.program_size; ++i)
      f.push_back(static_cast<std::uint8_t>((i * 7 + seed) % 251));
  }
  if (settings) {
    f[kHdrSettingsMark] = kSettingsMark;
    for (std::size_t i = 0; i < kSettingsAreaSize; ++i)
      f.push_back(static_cast<std::uint8_t>((i * 13 + seed + 3) % 239));
  }
  return f;
}

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("tavlin_cli_" + std::string(info->test_suite_name()) + "_" +
             info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const {
    return (path_ / name).string();
  }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tavlin::cli::testing
