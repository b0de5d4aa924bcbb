// tavlin-cli upload and read end to end: the built tavlin-cli talks to the
// built tavlin-sim over a real pseudo-terminal (tty backend, real clock).
// A round trip per variant: read a unit out, upload that file into a fresh
// unit, and read the second unit's memory back to compare with the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "firmware/firmware_image.h"
#include "tests/support/sim_child.h"

namespace tavlin {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using testing_support::RunCli;
using testing_support::SimChild;

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A program + settings file whose bytes run through every value, line
// discipline characters included.
Bytes MakeFullFile(const KindLayout& layout) {
  Bytes f(kHeaderSize, 0);
  f[kHdrKind] = layout.kind;
  f[kHdrExtraMark] = layout.extra_mark;
  f[kHdrMarkA] = layout.mark_a;
  f[kHdrMarkB] = layout.mark_b;
  f[kHdrSettingsMark] = kSettingsMark;
  for (std::size_t i = 0; i < layout.program_size + kSettingsAreaSize; ++i)
    f.push_back(static_cast<std::uint8_t>(i * 3 + i / 256));
  return f;
}

TEST(CliUploadReadE2e, ReadOutOfOneUnitUploadedIntoAnotherAndReadBack) {
  const fs::path dir = fs::temp_directory_path() /
                       ("tavlin_cli_e2e_" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const KindLayout* layout : {&kF149Layout, &kF2419Layout}) {
    SCOPED_TRACE(layout->name);
    const std::string variant = layout->kind == kKindF149 ? "f149" : "f2419";
    const std::string source = (dir / "source.zarvel").string();
    const std::string first = (dir / "first.zarvel").string();
    Bytes file = MakeFullFile(*layout);
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));

    SimChild unit_a({"--variant", variant, "--load", source});
    // The second unit restarts into its bootloader shortly after the
    // upload's closing command, so it can be read out again.
    SimChild unit_b({"--variant", variant, "--reenter-after", "200"});
    ASSERT_FALSE(unit_a.path().empty());
    ASSERT_FALSE(unit_b.path().empty());

    testing_support::CliRun r =
        RunCli("read " + first + " --bridge tty:" + unit_a.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const Bytes read_a = ReadFile(first);
    ASSERT_EQ(read_a.size(), layout->FullFileSize());
    EXPECT_EQ(read_a, file);

    r = RunCli("upload " + first + " --verify --bridge tty:" + unit_b.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("Проверка пройдена"), std::string::npos);
    EXPECT_NE(r.output.find("Загрузка завершена."), std::string::npos);

    const std::string second = (dir / "second.zarvel").string();
    r = RunCli("read " + second + " --bridge tty:" + unit_b.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // F149 settings bytes 0..9 and 1946..2047 are never written by an
    // upload: the fresh unit holds 0xFF there.
    Bytes expected = file;
    if (layout->kind == kKindF149) {
      const std::size_t s0 = layout->SettingsOffset();
      for (std::size_t i = 0; i < kSettingsAreaSize; ++i)
        if (i < 10 || i > 1945) expected[s0 + i] = 0xFF;
    }
    EXPECT_EQ(ReadFile(second), expected);
  }
  fs::remove_all(dir);
}

TEST(CliUploadReadE2e, RefusedWriteEndsWithOneAndNoUnitWithThree) {
  const fs::path dir = fs::temp_directory_path() /
                       ("tavlin_cli_e2e_refuse_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string source = (dir / "f149.zarvel").string();
  const std::string faults = (dir / "faults.txt").string();
  const Bytes file = MakeFullFile(kF149Layout);
  std::ofstream(source, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()),
             static_cast<std::streamsize>(file.size()));
  std::ofstream(faults) << "refuse cmd=0x28 nth=2\n";
  {
    SimChild unit({"--variant", "f149", "--faults", faults});
    ASSERT_FALSE(unit.path().empty());
    const testing_support::CliRun r =
        RunCli("upload " + source + " --bridge tty:" + unit.path());
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("Ошибка записи по адресу"), std::string::npos);
  }
  const testing_support::CliRun gone =
      RunCli("upload " + source +
             " --wait 1 --bridge tty:" + (dir / "no-pty").string());
  EXPECT_EQ(gone.exit_code, 3) << gone.output;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tavlin
