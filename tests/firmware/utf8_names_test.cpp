// Names in another alphabet than Latin: a service engineer's folders are
// "Прошивки", "Рабочий стол" and the like. The program carries every name
// in UTF-8; on Windows the system's 8-bit calls would not find such a file,
// so this runs on every system the core is built for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/settings_file.h"
#include "firmware/atomic_file.h"
#include "firmware/example_images.h"
#include "firmware/firmware_file.h"
#include "firmware/listing.h"
#include "firmware/utf8_path.h"
#include "tests/firmware/temp_folder.h"

namespace tavlin {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// "Прошивки крана №5" and "Кран 5 — программа.zarvel", spelled in UTF-8.
const std::string kFolder =
    "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB2\xD0\xBA\xD0\xB8 "
    "\xD0\xBA\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB0 \xE2\x84\x96" "5";
const std::string kFile =
    "\xD0\x9A\xD1\x80\xD0\xB0\xD0\xBD 5 \xE2\x80\x94 "
    "\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0"
    ".zarvel";

// The standard library's own UTF-8 conversions, as the judge of ours.
fs::path U8(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string Str(const fs::path& path) {
  const std::u8string u = path.u8string();
  return std::string(u.begin(), u.end());
}
std::string Join(const std::string& folder, const std::string& name) {
  return Str(U8(folder) / U8(name));
}

TEST(Utf8Names, PathsCrossIntoTheFileSystemUnchanged) {
  for (const std::string& name : {kFolder, kFile, std::string()}) {
    EXPECT_EQ(PathFromUtf8(name), U8(name));
    EXPECT_EQ(Utf8FromPath(U8(name)), name);
  }
}

TEST(Utf8Names, AFirmwareFileInACyrillicFolderIsWrittenListedAndLoaded) {
  TempFolder dir;
  const std::string folder = Join(dir.path(), kFolder);
  fs::create_directory(U8(folder));
  ASSERT_EQ(FolderToShow(folder), folder);

  const std::string file = Join(folder, kFile);
  const std::vector<std::uint8_t> bytes =
      MakeExampleImage(kKindF149, true, true);
  ASSERT_TRUE(CheckWriteTarget(file).ok) << CheckWriteTarget(file).message;
  const ByteRun run{bytes.data(), bytes.size()};
  const AtomicWriteResult written =
      WriteFileAtomically(file, std::span<const ByteRun>(&run, 1));
  ASSERT_TRUE(written.ok) << written.message;
  EXPECT_EQ(fs::file_size(U8(file)), bytes.size());

  const std::vector<DirEntry> entries = ListFirmwareFolder(folder);
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [](const DirEntry& e) { return e.name == kFile; });
  ASSERT_NE(it, entries.end());
  EXPECT_EQ(it->size, bytes.size());

  FirmwareImage image;
  const LoadResult load = LoadImageFile(file, image);
  EXPECT_EQ(load.status, LoadStatus::kOk) << load.message;
  EXPECT_TRUE(load.program_whole);
  EXPECT_TRUE(load.settings_whole);

  // The examples written into such a folder, and replaced there again.
  std::string error;
  EXPECT_TRUE(WriteExampleFiles(folder, &error)) << error;
  EXPECT_TRUE(WriteExampleFiles(folder, &error)) << error;
  EXPECT_GT(ListFirmwareFolder(folder).size(), 2u);
}

TEST(Utf8Names, SettingsFileInACyrillicStartFolderKeepsACyrillicWorkFolder) {
  TempFolder dir;
  const std::string start = Join(dir.path(), kFolder);
  fs::create_directory(U8(start));
  const std::string ini = SettingsFilePath(start);
  EXPECT_EQ(ini, Join(start, kSettingsFileName));

  AppSettings settings;
  settings.view_style = kViewList;
  settings.work_dir = Join(start, kFolder);
  const SettingsWriteResult written = WriteSettingsFile(ini, settings);
  ASSERT_TRUE(written.ok) << written.message;
  ASSERT_TRUE(fs::is_regular_file(U8(ini)));

  const AppSettings read = ReadSettingsFile(ini, start);
  EXPECT_EQ(read.view_style, kViewList);
  EXPECT_EQ(read.work_dir, settings.work_dir);
}

}  // namespace
}  // namespace tavlin
