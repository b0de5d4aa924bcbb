/*
 * Checks the INI settings file. ReadSettingsFile gives a view style and a work folder. When the
 * file is missing or unreadable, or the work folder key is absent, it falls back to the given
 * start folder; when the file cannot be read, the style falls back to 3. It reads UTF-8 with or
 * without a byte order mark, Windows-1251, and a file where only one value is not UTF-8.
 * WriteSettingsFile writes UTF-8 with "\n" line ends, replaces only its two keys in the
 * "Настройки" section and keeps every other line. On failure it reports ok false with a message.
 * Each test makes its own TempFolder.
 */
#include "app/core/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "settings/cp1251.h"
#include "tests/firmware/temp_folder.h"

namespace tavlin {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

// The file is read back as raw bytes, so line ends and encodings are compared exactly.
std::string ReadText(const std::string& path) {
  auto bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

TEST(SettingsFile, MissingOrUnreadableFileGivesDefaults) {
  TempFolder dir;
  // A folder and a fifo under .ini names exist but hold no readable text. Reading either must give
  // the defaults, and the fifo must not hang the read.
  std::filesystem::create_directory(dir.File("folder.ini"));
  ASSERT_EQ(::mkfifo(dir.File("pipe.ini").c_str(), 0600), 0);
  for (const std::string& path :
       {dir.File("Tavlin.ini"), dir.File("folder.ini"), dir.File("pipe.ini")}) {
    AppSettings s = ReadSettingsFile(path, "/start");
    EXPECT_EQ(s.view_style, 3);
    EXPECT_EQ(s.work_dir, "/start");
  }
  // The fixed file name is joined to the given folder with "/".
  EXPECT_EQ(SettingsFilePath("/opt/tavlin"), "/opt/tavlin/Tavlin.ini");
}

TEST(SettingsFile, ReadsUtf8WithOrWithoutBomAndWindows1251) {
  TempFolder dir;
  const std::string utf8 =
      "[Настройки]\r\n"
      "Вид списка файлов=2\r\n"
      "Рабочая директория=/home/ivan/Прошивки\r\n";
  // The result is dereferenced because every character of this text has a Windows-1251 form.
  const std::string cp1251 = *Utf8ToCp1251(utf8);
  // The same settings are written three ways: plain UTF-8, UTF-8 after a byte order mark, and
  // Windows-1251. Each, with its "\r\n" line ends, must read to the same two values.
  for (const std::string& text : {utf8, "\xEF\xBB\xBF" + utf8, cp1251}) {
    const std::string path = dir.WriteText("Tavlin.ini", text);
    AppSettings s = ReadSettingsFile(path, "/start");
    EXPECT_EQ(s.view_style, 2);
    EXPECT_EQ(s.work_dir, "/home/ivan/Прошивки");
  }
}

TEST(SettingsFile, OneValueThatIsNotUtf8LosesNothingElse) {
  TempFolder dir;
  // A folder name with a byte that is no UTF-8 (a Linux name may hold any).
  const std::string path = dir.WriteText(
      "Tavlin.ini",
      "[Настройки]\nВид списка файлов=0\n"
      "Рабочая директория=/home/ivan/\xCF\xF0\xEE\xF8\xE8\xE2\xEA\xE8\n"
      "[Другое]\nКлюч=значение\n");
  AppSettings s = ReadSettingsFile(path, "/start");
  EXPECT_EQ(s.view_style, 0);
  // The odd value is read as Windows-1251, as earlier installations wrote.
  EXPECT_EQ(s.work_dir, "/home/ivan/Прошивки");

  // Such a folder is not stored; the rest is, in one section.
  s.view_style = 2;
  // A work folder that is not valid UTF-8 is not written. The value read from the file is kept
  // instead, now stored as UTF-8. The "Другое" section and its key survive unchanged.
  s.work_dir = "/home/ivan/\xFF\xFE";
  ASSERT_TRUE(WriteSettingsFile(path, s).ok);
  const std::string text = ReadText(path);
  EXPECT_TRUE(IsValidUtf8(text)) << text;
  EXPECT_EQ(text,
            "[Настройки]\nВид списка файлов=2\n"
            "Рабочая директория=/home/ivan/Прошивки\n"
            "[Другое]\nКлюч=значение\n");
  // Reading back the rewritten file gives the new style and the kept folder.
  const AppSettings again = ReadSettingsFile(path, "/start");
  EXPECT_EQ(again.view_style, 2);
  EXPECT_EQ(again.work_dir, "/home/ivan/Прошивки");
}

TEST(SettingsFile, ViewStylesOtherThan023MeanDetails) {
  TempFolder dir;
  struct Case {
    const char* value;
    int view;
  };
  // 1, 4, -1, "abc" and an empty value all read as 3. For 1 this matches NormalizeViewStyle(1)
  // below.
  const Case cases[] = {{"0", 0}, {"1", 3},  {"2", 2},   {"3", 3},
                        {"4", 3}, {"-1", 3}, {"abc", 3}, {"", 3}};
  for (const Case& c : cases) {
    const std::string path = dir.WriteText(
        "Tavlin.ini",
        std::string("[Настройки]\nВид списка файлов=") + c.value + "\n");
    AppSettings s = ReadSettingsFile(path, "/start");
    EXPECT_EQ(s.view_style, c.view) << c.value;
    // The file has no work folder key, so the start folder is used.
    EXPECT_EQ(s.work_dir, "/start");
  }
  EXPECT_EQ(NormalizeViewStyle(1), 3);
  EXPECT_EQ(NormalizeViewStyle(0), 0);
}

TEST(SettingsFile, WritesPlainUtf8AndReadsItBack) {
  TempFolder dir;
  const std::string path = dir.File("Tavlin.ini");
  // Style 1 is written as 3, as the expected text shows, so the writer normalizes the style before
  // storing it.
  AppSettings s{1, "/media/usb/Прошивки Zarvel"};
  ASSERT_TRUE(WriteSettingsFile(path, s).ok);
  EXPECT_EQ(ReadText(path),
            "[Настройки]\n"
            "Вид списка файлов=3\n"
            "Рабочая директория=/media/usb/Прошивки Zarvel\n");
  AppSettings back = ReadSettingsFile(path, "/start");
  EXPECT_EQ(back.view_style, 3);
  EXPECT_EQ(back.work_dir, s.work_dir);
  // Exactly one entry is left in the folder, so no temporary or backup file remains beside
  // Tavlin.ini.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(SettingsFile, RewriteKeepsOtherSectionsAndKeys) {
  TempFolder dir;
  // A file of an earlier installation, in Windows-1251.
  const std::string old_utf8 =
      "[Окно]\r\nЛево=10\r\n\r\n"
      "[Настройки]\r\nВид списка файлов=0\r\nЦвет=красный\r\n"
      "Рабочая директория=C:\\Прошивки\r\n";
  // The earlier file is in Windows-1251 with "\r\n" line ends.
  const std::string path = dir.WriteText("Tavlin.ini", *Utf8ToCp1251(old_utf8));
  ASSERT_TRUE(WriteSettingsFile(path, {2, "/srv/fw"}).ok);
  // After the rewrite the whole file is UTF-8 with "\n". The "Окно" section and its blank line are
  // unchanged. The unknown key "Цвет" stays in its place, and only the two known keys get new
  // values.
  EXPECT_EQ(ReadText(path),
            "[Окно]\nЛево=10\n\n"
            "[Настройки]\nВид списка файлов=2\nЦвет=красный\n"
            "Рабочая директория=/srv/fw\n");

  // A folder name with a line break cannot be stored: the old one stays.
  ASSERT_TRUE(WriteSettingsFile(path, {3, "/srv/a\n[Настройки]"}).ok);
  // The call reports ok even though the work folder with the line break was dropped. Only the
  // stored folder is checked here.
  EXPECT_EQ(ReadSettingsFile(path, "/start").work_dir, "/srv/fw");

  // A file without our section gets it appended.
  const std::string other = dir.WriteText("Other.ini", "[X]\na=1\n");
  ASSERT_TRUE(WriteSettingsFile(other, {0, "/"}).ok);
  // The new section is appended after a blank line that separates it from the existing one.
  EXPECT_EQ(ReadText(other),
            "[X]\na=1\n\n[Настройки]\nВид списка файлов=0\n"
            "Рабочая директория=/\n");
}

TEST(SettingsFile, FailedWriteLeavesTheOldFile) {
  TempFolder dir;
  // The parent folder does not exist, so the file cannot be created. The message names the full
  // path.
  SettingsWriteResult r =
      WriteSettingsFile(dir.File("missing/Tavlin.ini"), {3, "/"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "Не удалось создать файл " +
                           dir.File("missing/Tavlin.ini") +
                           ": папка не найдена");
  // The target is a folder: refused, and nothing is left behind.
  std::filesystem::create_directories(dir.File("Tavlin.ini/x"));
  // The target is a folder that is not empty. It must survive with its contents, and the message
  // differs from the missing-folder case.
  r = WriteSettingsFile(dir.File("Tavlin.ini"), {3, "/"});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("Tavlin.ini/x")));
  EXPECT_EQ(r.message, "Не удалось записать файл " + dir.File("Tavlin.ini") +
                           ": это папка");
  // Only the refused Tavlin.ini folder remains, so the failed write left no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace tavlin
