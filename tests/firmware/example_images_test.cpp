/*
 * Checks that the committed example firmware files match what the example generator builds and
 * that they load, describe and sort as expected. It also runs tavlin-cli inspect on one example
 * and on files that cannot be used. Paths come from the TAVLIN_SOURCE_DIR and TAVLIN_BIN_DIR build
 * definitions, and output goes to a TempFolder.
 */
#include "firmware/example_images.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "firmware/browser.h"
#include "firmware/firmware_file.h"
#include "firmware/listing.h"
#include "tests/firmware/temp_folder.h"

namespace tavlin {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

const std::string kExamples = std::string(TAVLIN_SOURCE_DIR) + "/examples";

TEST(Examples, CommittedFilesAreWhatTheGeneratorMakes) {
  for (const ExampleFile& ex : ExampleFiles()) {
    SCOPED_TRACE(ex.file_name);
    EXPECT_EQ(ReadBytes(kExamples + "/" + ex.file_name),
              MakeExampleImage(ex.kind, ex.program, ex.settings));
  }
  // And the generator's own writer reproduces them byte for byte.
  TempFolder dir;
  std::string error;
  // WriteExampleFiles writes every example into the empty folder; each must equal the committed
  // file.
  ASSERT_TRUE(WriteExampleFiles(dir.path(), &error)) << error;
  for (const ExampleFile& ex : ExampleFiles()) {
    EXPECT_EQ(ReadBytes(dir.File(ex.file_name)),
              ReadBytes(kExamples + "/" + ex.file_name));
  }
}

// After the header, each example has every byte value 0..255, and each loads with status kOk as
// its table kind. Their sizes give the five size-table descriptions in table order. Listing the
// folder and keeping only file rows gives the same order, because the browser sorts files by order
// key.
TEST(Examples, OneOfEachKindWithEveryByteValueInBrowserOrder) {
  std::vector<std::string> descriptions;
  std::vector<std::string> names;
  for (const ExampleFile& ex : ExampleFiles()) {
    SCOPED_TRACE(ex.file_name);
    const std::string path = kExamples + "/" + ex.file_name;
    auto bytes = ReadBytes(path);
    std::bitset<256> seen;
    for (std::size_t i = kHeaderSize; i < bytes.size(); ++i) seen.set(bytes[i]);
    EXPECT_TRUE(seen.all());
    FirmwareImage image;
    LoadResult r = LoadImageFile(path, image);
    EXPECT_EQ(r.status, LoadStatus::kOk);
    EXPECT_EQ(r.kind, ex.kind);
    descriptions.push_back(DescriptionBySize(bytes.size()));
    names.push_back(ex.file_name);
  }
  EXPECT_EQ(
      descriptions,
      (std::vector<std::string>{
          "F149: Программа", "F149: Программа + Настройка", "F2419: Программа",
          "F2419: Программа + Настройка", "F149-F2419: Настройка"}));
  // The browser lists them in the order of the table (by order key).
  std::vector<std::string> listed;
  for (const ListItem& item : BuildFolderList(kExamples)) {
    if (item.picture == kPictureFile) listed.push_back(item.caption);
  }
  EXPECT_EQ(listed, names);
}

// tavlin-cli inspect on the examples and on unusable files. The program is
// built beside the tests; without it (a partial build) the test is skipped.
std::string Cli() { return std::string(TAVLIN_BIN_DIR) + "/tavlin-cli"; }

// Runs the command through the shell, with both streams redirected into files in `dir`, and
// returns the exit code taken from the system() status.
int RunInspect(const std::string& path, std::string* out, std::string* err,
               const TempFolder& dir) {
  const std::string cmd = "'" + Cli() + "' inspect '" + path + "' >'" +
                          dir.File("out") + "' 2>'" + dir.File("err") + "'";
  int status = std::system(cmd.c_str());
  auto o = ReadBytes(dir.File("out"));
  auto e = ReadBytes(dir.File("err"));
  *out = std::string(o.begin(), o.end());
  *err = std::string(e.begin(), e.end());
  return WEXITSTATUS(status);
}

TEST(InspectCommand, ReportsKindMarksAreasAndDescriptions) {
  if (!std::filesystem::exists(Cli())) GTEST_SKIP() << "no " << Cli();
  TempFolder dir;
  std::string out, err;
  const std::string full = kExamples + "/F2419_m2.1v_prog_set.zarvel";
  // The full F2419 example exits 0, and each expected line must appear somewhere in the output.
  ASSERT_EQ(RunInspect(full, &out, &err, dir), 0) << err;
  for (const char* line :
       {"Вид БОИ: F2419 (12)", "Заголовок: 0C 00 FF FF 00 D7 00 08",
        "Области: программа 120576 байт, настройка 2048 байт",
        "Описание: F2419: Программа + Настройка",
        "По заголовку: 1.2 (F2419)"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }

  // A missing file exits with 2 and prints only the open error.
  EXPECT_EQ(RunInspect(dir.File("none.zarvel"), &out, &err, dir), 2);
  EXPECT_EQ(err, "Не удалось открыть файл " + dir.File("none.zarvel") + "\n");

  auto bytes = ReadBytes(full);
  // Cut to 5000 bytes, the file is shorter than its header claims; that also exits with 2.
  bytes.resize(5000);
  const std::string cut = dir.Write("cut.zarvel", bytes);
  EXPECT_EQ(RunInspect(cut, &out, &err, dir), 2);
  EXPECT_NE(err.find("Файл короче"), std::string::npos) << err;
}

}  // namespace
}  // namespace tavlin
