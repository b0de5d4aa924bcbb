/*
 * Tests the firmware file layer: the size and header tables that describe a file, LoadImageFile
 * placing a file's bytes into a FirmwareImage by kind and header, WriteReadoutFile writing
 * selected areas out, and UnwritableReason naming the areas a short file cuts. MarkedFile and
 * ReadoutBuffer fill bytes with patterns that show misplaced data, and files go into a TempFolder.
 * Write-then-load round trips check that writing and loading agree on where each area lives.
 */
#include "firmware/firmware_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/firmware/temp_folder.h"

namespace tavlin {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

// A file of `size` bytes whose header is `header` and whose every other
// byte is (offset % 251) + 1, so a byte landing at the wrong place shows.
std::vector<std::uint8_t> MarkedFile(std::array<std::uint8_t, 8> header,
                                     std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    // Values run from 1 to 251 and are never 0, so a copied byte is never mistaken for zero fill
    // in the image.
    bytes[i] = static_cast<std::uint8_t>(i % 251 + 1);
  }
  // Only as many header bytes as the file holds are copied, so sizes under 8 still work.
  std::copy(header.begin(), header.begin() + std::min<std::size_t>(8, size),
            bytes.begin());
  return bytes;
}

constexpr std::array<std::uint8_t, 8> kF149Full = {0x0B, 0,    0, 0x64,
                                                   0,    0x86, 0, 0x08};
constexpr std::array<std::uint8_t, 8> kF149Prog = {0x0B, 0,    0, 0x64,
                                                   0,    0x86, 0, 0};
constexpr std::array<std::uint8_t, 8> kF2419Full = {0x0C, 0,    0xFF, 0xFF,
                                                    0,    0xD7, 0,    0x08};
constexpr std::array<std::uint8_t, 8> kF149Set = {0x0B, 0, 0, 0, 0, 0, 0, 8};
constexpr std::array<std::uint8_t, 8> kF2419Set = {0x0C, 0, 0, 0, 0, 0, 0, 8};

// The sizes in the table: 61960 and 122632 are the program sizes plus 2048 settings bytes, and
// 2056 is 8 header bytes plus 2048. Any other size, even one byte off, gives empty text and no
// preset.
TEST(FirmwareTables, DescriptionAndPresetsBySize) {
  struct Case {
    std::uint64_t size;
    const char* text;
    std::optional<AreaPreset> preset;
  };
  const Case cases[] = {
      {59912, "F149: Программа", AreaPreset{true, false}},
      {61960, "F149: Программа + Настройка", AreaPreset{true, true}},
      {120584, "F2419: Программа", AreaPreset{true, false}},
      {122632, "F2419: Программа + Настройка", AreaPreset{true, true}},
      {2056, "F149-F2419: Настройка", AreaPreset{false, true}},
      {0, "", std::nullopt},
      {2057, "", std::nullopt},
      {61961, "", std::nullopt},
      {150000, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(DescriptionBySize(c.size), c.text);
    auto preset = AreaPresetBySize(c.size);
    ASSERT_EQ(preset.has_value(), c.preset.has_value());
    if (preset) {
      EXPECT_EQ(preset->program, c.preset->program);
      EXPECT_EQ(preset->settings, c.preset->settings);
    }
  }
}

// A program header is accepted with any last byte (0x55 works too). The marks must match the kind
// byte, so each kind's marks under the other kind's byte fail. An unknown kind byte fails, and so
// does a header with a kind but no marks and no last byte.
TEST(FirmwareTables, DescriptionByHeader) {
  struct Case {
    std::array<std::uint8_t, 8> header;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {kF149Full, "1.1 (F149)"},
      {kF149Prog, "1.1 (F149)"},
      {{0x0B, 0, 0, 0x64, 0, 0x86, 0, 0x55}, "1.1 (F149)"},
      {kF149Set, "F149 - Настройки"},
      {kF2419Full, "1.2 (F2419)"},
      {{0x0C, 0, 0, 0xFF, 0, 0xD7, 0, 0}, "1.2 (F2419)"},
      {kF2419Set, "F2419 - Настройки"},
      // F149 marks under the F2419 kind byte and the other way round.
      {{0x0C, 0, 0, 0x64, 0, 0x86, 0, 8}, std::nullopt},
      {{0x0B, 0, 0xFF, 0xFF, 0, 0xD7, 0, 8}, std::nullopt},
      {{0x0B, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
      {{0x0D, 0, 0, 0x64, 0, 0x86, 0, 8}, std::nullopt},
  };
  for (const Case& c : cases) {
    ImageHeader h;
    h.bytes = c.header;
    SCOPED_TRACE(::testing::PrintToString(c.header));
    EXPECT_EQ(DescriptionByHeader(h), c.text);
  }
}

TEST(LoadImageFile, FullFilesFillTheImageAsTheyAre) {
  TempFolder dir;
  for (const KindLayout* layout : {&kF149Layout, &kF2419Layout}) {
    auto header = layout == &kF149Layout ? kF149Full : kF2419Full;
    auto bytes = MarkedFile(header, layout->FullFileSize());
    FirmwareImage image;
    // Byte 149999 lies past both full sizes; loading must zero it.
    image[149999] = 0x77;  // stale bytes beyond the file are cleared
    LoadResult r = LoadImageFile(dir.Write("full.zarvel", bytes), image);
    EXPECT_EQ(r.status, LoadStatus::kOk);
    EXPECT_EQ(r.kind, layout->kind);
    EXPECT_TRUE(r.message.empty());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.data()));
    // The first byte after the file must be zero, so no filler is left behind.
    EXPECT_EQ(image[layout->FullFileSize()], 0);
    EXPECT_EQ(image[149999], 0);
  }
}

// A settings-only file keeps its 8-byte header at offset 0 and puts its 2048 settings bytes at
// SettingsOffset. That offset equals the program file size, so the image has the same layout as a
// full file with the program area zero.
TEST(LoadImageFile, SettingsOnlyFilesPutSettingsBehindTheProgramArea) {
  TempFolder dir;
  for (const KindLayout* layout : {&kF149Layout, &kF2419Layout}) {
    SCOPED_TRACE(layout->name);
    auto header = layout == &kF149Layout ? kF149Set : kF2419Set;
    auto bytes = MarkedFile(header, kSettingsFileSize);
    FirmwareImage image;
    LoadResult r = LoadImageFile(dir.Write("set.zarvel", bytes), image);
    ASSERT_EQ(r.status, LoadStatus::kOk);
    EXPECT_EQ(r.kind, layout->kind);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 8, image.data()));
    const std::size_t at = layout->SettingsOffset();  // 59912 / 120584
    EXPECT_EQ(at, layout == &kF149Layout ? 59912u : 120584u);
    EXPECT_TRUE(std::equal(bytes.begin() + 8, bytes.end(), image.data() + at));
    EXPECT_TRUE(std::all_of(image.data() + 8, image.data() + at,
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(image.data() + at + 2048,
                            image.data() + image.size(),
                            [](std::uint8_t b) { return b == 0; }));
  }
}

TEST(LoadImageFile, MarksOfTheOtherKindLeaveTheImageZero) {
  TempFolder dir;
  // First byte 12 with the F149 marks: no case fits.
  auto bytes = MarkedFile({0x0C, 0, 0, 0x64, 0, 0x86, 0, 8}, 61960);
  FirmwareImage image;
  image[100] = 0x55;
  LoadResult r = LoadImageFile(dir.Write("odd.zarvel", bytes), image);
  // The first byte still gives the kind, but with no matching marks the image is cleared
  // completely, including the 0x55 set before the call.
  EXPECT_EQ(r.status, LoadStatus::kUnmarked);
  EXPECT_EQ(r.kind, kKindF2419);
  EXPECT_FALSE(r.message.empty());
  EXPECT_EQ(image, FirmwareImage());
}

TEST(LoadImageFile, ShortFileIsReportedAndFilledAsFarAsItReaches) {
  TempFolder dir;
  // A program-sized F149 file that claims its settings too.
  auto bytes = MarkedFile(kF149Full, 59912);
  FirmwareImage image;
  LoadResult r = LoadImageFile(dir.Write("short.zarvel", bytes), image);
  // The header claims settings, so 61960 bytes are expected; the image holds the 59912 bytes read
  // and zeros after them.
  EXPECT_EQ(r.status, LoadStatus::kShort);
  EXPECT_EQ(r.kind, kKindF149);
  EXPECT_EQ(r.expected, 61960u);
  EXPECT_EQ(r.got, 59912u);
  EXPECT_EQ(r.message,
            "Файл короче, чем указано в его заголовке: ожидалось 61960 байт, "
            "в файле 59912.");
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.data()));
  EXPECT_TRUE(std::all_of(image.data() + 59912, image.data() + 61960,
                          [](std::uint8_t b) { return b == 0; }));
  // A settings-only header on a file that ends inside the settings.
  auto cut = MarkedFile(kF2419Set, 1000);
  r = LoadImageFile(dir.Write("cut.zarvel", cut), image);
  EXPECT_EQ(r.status, LoadStatus::kShort);
  EXPECT_EQ(r.expected, 2056u);
  EXPECT_EQ(r.got, 1000u);
  // Not even a whole header (an empty file too): short, not unmarked, so
  // the upload reports the file instead of "nothing selected".
  for (std::size_t keep : {0u, 4u}) {
    auto stub = std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + keep);
    r = LoadImageFile(dir.Write("stub.zarvel", stub), image);
    EXPECT_EQ(r.status, LoadStatus::kShort);
    EXPECT_EQ(r.expected, 8u);
    EXPECT_EQ(r.got, keep);
    EXPECT_EQ(image, FirmwareImage());
  }
}

TEST(LoadImageFile, PaddedFileLoadsNormally) {
  TempFolder dir;
  auto bytes = MarkedFile(kF149Prog, 59912 + 300);
  FirmwareImage image;
  LoadResult r = LoadImageFile(dir.Write("padded.zarvel", bytes), image);
  // The 300 extra bytes are ignored. kF149Prog claims no settings, so nothing lands at 59912.
  EXPECT_EQ(r.status, LoadStatus::kOk);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 59912, image.data()));
  EXPECT_EQ(image[59912], 0);
}

TEST(LoadImageFile, FileThatCannotBeOpenedLeavesImageUntouched) {
  TempFolder dir;
  std::filesystem::create_directory(dir.File("folder.zarvel"));
  // A pipe would block the first read until someone writes into it.
  ASSERT_EQ(::mkfifo(dir.File("pipe.zarvel").c_str(), 0600), 0);
  for (const std::string& path :
       {dir.File("missing.zarvel"), dir.File("folder.zarvel"),
        dir.File("pipe.zarvel")}) {
    SCOPED_TRACE(path);
    FirmwareImage image;
    image[5] = 0x42;
    LoadResult r = LoadImageFile(path, image);
    // A missing file, a folder and a FIFO all give kCannotOpen with the path in the message, and
    // the image keeps its earlier byte.
    EXPECT_EQ(r.status, LoadStatus::kCannotOpen);
    EXPECT_EQ(r.message, "Не удалось открыть файл " + path);
    EXPECT_EQ(image[5], 0x42);
  }
}

// A read-out buffer as the threads assemble it: header marks of the kind
// and recognisable area bytes.
FirmwareImage ReadoutBuffer(const KindLayout& layout, bool program,
                            bool settings) {
  FirmwareImage image;
  image[0] = layout.kind;
  // The marks and the program bytes (i*7+1 from offset 8) are set only for the program area. The
  // settings bytes (i*3+5) go at SettingsOffset, so the two areas never share a pattern.
  if (program) {
    image[kHdrExtraMark] = layout.extra_mark;
    image[kHdrMarkA] = layout.mark_a;
    image[kHdrMarkB] = layout.mark_b;
    for (std::size_t i = 0; i < layout.program_size; ++i) {
      image[8 + i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
  }
  if (settings) {
    image[kHdrSettingsMark] = 8;
    for (std::size_t i = 0; i < kSettingsAreaSize; ++i) {
      image[layout.SettingsOffset() + i] = static_cast<std::uint8_t>(i * 3 + 5);
    }
  }
  return image;
}

TEST(WriteReadoutFile, WritesTheAreasAskedForAndReadsBackTheSame) {
  TempFolder dir;
  struct Case {
    const KindLayout* layout;
    bool program, settings;
    std::size_t size;
  };
  const Case cases[] = {
      {&kF149Layout, true, false, 59912},  {&kF149Layout, true, true, 61960},
      {&kF149Layout, false, true, 2056},   {&kF2419Layout, true, false, 120584},
      {&kF2419Layout, true, true, 122632}, {&kF2419Layout, false, true, 2056},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout->name) + " " + std::to_string(c.program) +
                 std::to_string(c.settings));
    FirmwareImage buffer = ReadoutBuffer(*c.layout, c.program, c.settings);
    const std::string path = dir.File("out.zarvel");
    WriteResult w =
        WriteReadoutFile(path, buffer, c.layout->kind, c.program, c.settings);
    ASSERT_TRUE(w.ok) << w.message;
    auto bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), c.size);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 8, buffer.data()));
    // With no program, the settings follow the header directly, matching what the loader expects
    // for a 2056-byte file.
    if (!c.program) {
      EXPECT_TRUE(std::equal(bytes.begin() + 8, bytes.end(),
                             buffer.data() + c.layout->SettingsOffset()));
    }
    // Loading the written file gives the buffer back.
    FirmwareImage loaded;
    EXPECT_EQ(LoadImageFile(path, loaded).status, LoadStatus::kOk);
    // Loading the file back must give the whole buffer, zeros included.
    EXPECT_EQ(loaded, buffer);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "only the file, no temporary one";
  }
}

TEST(WriteReadoutFile, NoAreaGivesAnEmptyFile) {
  TempFolder dir;
  const std::string path = dir.Write("old.zarvel", {1, 2, 3});
  // With no area selected, the call succeeds and the existing file is replaced by an empty one.
  WriteResult w = WriteReadoutFile(
      path, ReadoutBuffer(kF149Layout, false, false), kKindF149, false, false);
  EXPECT_TRUE(w.ok);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(WriteReadoutFile, FailureKeepsAnExistingFileAndReportsWhy) {
  TempFolder dir;
  const std::vector<std::uint8_t> old = {9, 8, 7, 6};
  const std::string existing = dir.Write("keep.zarvel", old);
  dir.Write("plainfile", {0});
  FirmwareImage buffer = ReadoutBuffer(kF149Layout, true, true);

  // The folder is missing, or is a file: nothing can be created there.
  for (const std::string& path :
       {dir.File("missing/x.zarvel"), dir.File("plainfile/x.zarvel")}) {
    WriteResult w = WriteReadoutFile(path, buffer, kKindF149, true, true);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.message,
              "Не удалось создать файл " + path + ": папка не найдена");
  }
  // The target is a folder: refused, nothing replaced.
  std::filesystem::create_directories(dir.File("busy.zarvel/inner"));
  const std::string busy = dir.File("busy.zarvel");
  WriteResult w = WriteReadoutFile(busy, buffer, kKindF149, true, true);
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.message, "Не удалось записать файл " + busy + ": это папка");
  EXPECT_TRUE(std::filesystem::is_directory(busy + "/inner"));

  // A kind that no unit has writes nothing.
  w = WriteReadoutFile(existing, buffer, 0x33, true, true);
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.message, "Неизвестный вид БОИ.");
  EXPECT_EQ(ReadBytes(existing), old);
}

// Which selected areas a short file cannot give whole: only those stop a
// write, each named.
TEST(LoadImageFile, ShortFileNamesTheSelectedAreaThatIsCut) {
  TempFolder dir;
  constexpr const char* kProgramCut =
      "Файл короче, чем указано в его заголовке: программа в нём неполная.";
  constexpr const char* kSettingsCut =
      "Файл короче, чем указано в его заголовке: настройки в нём неполные.";
  const FirmwareImage full = ReadoutBuffer(kF149Layout, true, true);
  const FirmwareImage settings_only = ReadoutBuffer(kF149Layout, false, true);
  struct Case {
    const char* what;
    const FirmwareImage* image;
    std::size_t size;  // bytes of the file kept
    bool program_whole, settings_whole;
    // UnwritableReason with {program}, {settings}, {both} selected.
    const char* program_only;
    const char* settings_only;
    const char* both;
  } cases[] = {
      {"full file cut in its settings", &full, 59912, true, false, nullptr,
       kSettingsCut, kSettingsCut},
      {"full file cut in its program", &full, 30000, false, false, kProgramCut,
       kSettingsCut, kProgramCut},
      {"settings file cut", &settings_only, 1000, false, false, nullptr,
       kSettingsCut, kSettingsCut},
      {"whole full file", &full, 61960, true, true, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes(c.image->data(), c.image->data() + c.size);
    // The settings file is built as the header plus the settings area bytes, c.size bytes in all,
    // the same layout WriteReadoutFile gives for settings only.
    if (c.image == &settings_only) {
      bytes.assign(c.image->data(), c.image->data() + kHeaderSize);
      bytes.insert(bytes.end(), c.image->data() + kF149Layout.SettingsOffset(),
                   c.image->data() + kF149Layout.SettingsOffset() + c.size -
                       kHeaderSize);
    }
    const std::string path = dir.Write("f.zarvel", bytes);
    FirmwareImage image;
    const LoadResult r = LoadImageFile(path, image);
    EXPECT_EQ(r.program_whole, c.program_whole);
    EXPECT_EQ(r.settings_whole, c.settings_whole);
    auto reason = [&](bool p, bool s) {
      const std::optional<std::string> why = UnwritableReason(r, p, s);
      // "-" marks the case where no reason is given, so both sides compare as plain strings.
      return why ? *why : std::string("-");
    };
    auto text = [](const char* t) { return std::string(t ? t : "-"); };
    EXPECT_EQ(reason(true, false), text(c.program_only));
    EXPECT_EQ(reason(false, true), text(c.settings_only));
    EXPECT_EQ(reason(true, true), text(c.both));
  }
}

}  // namespace
}  // namespace tavlin
