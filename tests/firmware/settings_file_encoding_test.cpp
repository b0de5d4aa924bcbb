#include "app/core/settings_file_encoding.h"

#include <gtest/gtest.h>

#include "app/core/settings_file.h"
#include "tests/firmware/temp_folder.h"

namespace tavlin {
namespace {

using testing::TempFolder;

TEST(SettingsFileEncoding, Windows1251OnlyWhenAskedAndEveryCharacterFits) {
  struct Case {
    std::string text;
    SettingsEncoding encoding;
    std::string bytes;
  };
  const Case cases[] = {
      // "Прошивки" in Windows-1251.
      {"Прошивки", SettingsEncoding::kCp1251WhenItFits,
       "\xCF\xF0\xEE\xF8\xE8\xE2\xEA\xE8"},
      {"C:\\Work", SettingsEncoding::kCp1251WhenItFits, "C:\\Work"},
      // A character Windows-1251 lacks keeps the whole file in UTF-8.
      {"Прошивки \xE2\x82\xB9", SettingsEncoding::kCp1251WhenItFits,
       "Прошивки \xE2\x82\xB9"},
      {"Прошивки", SettingsEncoding::kUtf8, "Прошивки"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeSettingsText(c.text, c.encoding), c.bytes) << c.text;
  }
}

// What a Windows installation writes reads back as the same folder.
TEST(SettingsFileEncoding, Windows1251FileReadsBack) {
  TempFolder dir;
  const std::string text =
      "[Настройки]\r\nВид списка файлов=2\r\n"
      "Рабочая директория=D:\\Прошивки\\Кран 7\r\n";
  const std::string path = dir.WriteText(
      "Tavlin.ini",
      EncodeSettingsText(text, SettingsEncoding::kCp1251WhenItFits));
  const AppSettings s = ReadSettingsFile(path, "C:");
  EXPECT_EQ(s.view_style, 2);
  EXPECT_EQ(s.work_dir, "D:\\Прошивки\\Кран 7");
}

}  // namespace
}  // namespace tavlin
