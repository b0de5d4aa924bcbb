/*
 * Tests the folder browser's helpers: path splitting and joining in Windows and POSIX styles, the
 * drive and volume combo rows, the order keys and Windows-1251 comparison that sort the file list,
 * and what a double click on a list item does. Most tests run a table of cases through one
 * function. The combo and list tests check whole models row by row against the same rules that
 * FolderForPathEntry, OrderKey and CompareListText show on their own. The double-click tests write
 * real files into a TempFolder, so the selection they check comes from header bytes read from
 * disk.
 */
#include "firmware/browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "tests/firmware/temp_folder.h"

namespace tavlin {
namespace {

using testing::TempFolder;

// A trailing backslash adds no empty part, and the empty string gives no parts at all. A leading
// "\\\\" gives two empty parts before the server name. JoinPath uses a backslash unless a
// separator is passed, so a leading empty part joined with '/' gives an absolute POSIX path.
TEST(BrowserPath, SplitAndJoinAtBackslash) {
  struct Case {
    std::string path;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"C:\\Work\\Fw", {"C:", "Work", "Fw"}},
      {"C:\\", {"C:"}},
      {"C:", {"C:"}},
      {"C:\\Work\\", {"C:", "Work"}},
      {"", {}},
      {"\\\\server\\share", {"", "", "server", "share"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(SplitPath(c.path), c.parts);
  }
  EXPECT_EQ(JoinPath({"C:", "Work", "Fw"}), "C:\\Work\\Fw");
  EXPECT_EQ(JoinPath({"C:"}), "C:");
  EXPECT_EQ(JoinPath({"", "home", "fw"}, '/'), "/home/fw");
}

// ParentFolder of a first-level Windows folder stops at "C:" with no trailing backslash, while a
// POSIX top-level folder's parent is "/" and "/" is its own parent. ChildPath puts exactly one
// separator between base and name, whether or not the base already ends with one.
TEST(BrowserPath, ParentAndChildInBothForms) {
  EXPECT_EQ(ParentFolder("C:\\Work\\Fw", PathStyle::kWindows), "C:\\Work");
  EXPECT_EQ(ParentFolder("C:\\Work", PathStyle::kWindows), "C:");
  EXPECT_EQ(ChildPath("C:\\", "Fw", PathStyle::kWindows), "C:\\Fw");
  EXPECT_EQ(ChildPath("C:", "Fw", PathStyle::kWindows), "C:\\Fw");
  EXPECT_EQ(ParentFolder("/home/fw", PathStyle::kPosix), "/home");
  EXPECT_EQ(ParentFolder("/home", PathStyle::kPosix), "/");
  EXPECT_EQ(ParentFolder("/", PathStyle::kPosix), "/");
  EXPECT_EQ(ChildPath("/", "home", PathStyle::kPosix), "/home");
  EXPECT_EQ(ChildPath("/home/", "fw", PathStyle::kPosix), "/home/fw");
}

// Each known DriveKind gives its own text with the drive name in parentheses, and a picture index
// from 0 to 3. kUnknown gives empty text and kNoPicture.
TEST(BrowserCombo, DriveTextsAndPictures) {
  struct Case {
    DriveKind kind;
    const char* text;
    int picture;
  };
  const Case cases[] = {
      {DriveKind::kFixed, "Локальный диск (D:)", 0},
      {DriveKind::kCdRom, "CD-ROM дисковод (D:)", 1},
      {DriveKind::kRemovable, "Съемный диск (D:)", 2},
      {DriveKind::kNetwork, "Сетевой диск (D:)", 3},
      {DriveKind::kUnknown, "", kNoPicture},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DriveText(c.kind, "D:"), c.text);
    EXPECT_EQ(DrivePicture(c.kind), c.picture);
  }
  // The drive name is used as given, so a POSIX mount point fits in the same text.
  EXPECT_EQ(DriveText(DriveKind::kRemovable, "/media/usb"),
            "Съемный диск (/media/usb)");
}

TEST(BrowserCombo, EntryRules) {
  // Drive entry: the third character from the end, then ":".
  EXPECT_EQ(FolderForDriveEntry("Локальный диск (D:)"), "D:");
  EXPECT_EQ(FolderForDriveEntry("CD-ROM дисковод (E:)"), "E:");
  // An empty entry, such as the kUnknown drive's row, still maps to ":", which is the target the
  // combo test expects for that row.
  EXPECT_EQ(FolderForDriveEntry(""), ":");
  // Folder entry: drop from the deepest up to the entry's name.
  EXPECT_EQ(FolderForPathEntry("C:\\Work\\Fw\\Old", "Work"), "C:\\Work");
  EXPECT_EQ(FolderForPathEntry("C:\\Work\\Fw\\Old", "Old"),
            "C:\\Work\\Fw\\Old");
  // Matching runs from the deepest part upward, so of two parts named "A" the deepest one wins and
  // the whole path comes back. "B" in the same path gives the path cut after "B".
  EXPECT_EQ(FolderForPathEntry("C:\\A\\B\\A", "A"), "C:\\A\\B\\A");
  EXPECT_EQ(FolderForPathEntry("C:\\A\\B\\A", "B"), "C:\\A\\B");
  EXPECT_EQ(FolderForPathEntry("/home/A/B", "A", PathStyle::kPosix), "/home/A");
}

// Drive lookup for BuildDriveCombo: only the letters A, C, D and R are known, and every other
// letter gives nullopt. R is kUnknown, which makes the empty last row. The map is static so it is
// built once.
std::optional<DriveKind> ThreeDrives(char letter) {
  static const std::map<char, DriveKind> drives = {{'A', DriveKind::kRemovable},
                                                   {'C', DriveKind::kFixed},
                                                   {'D', DriveKind::kCdRom},
                                                   {'R', DriveKind::kUnknown}};
  auto it = drives.find(letter);
  if (it == drives.end()) return std::nullopt;
  return it->second;
}

// Drives appear in letter order. The folder's parts are inserted right after the drive they lie
// on, each one indent step of 2 deeper than the one before, with picture 4 and the path up to that
// part as target. selected is the row of the deepest part: "Old" is row 4.
TEST(BrowserCombo, PathEntriesSitUnderTheirDrive) {
  ComboModel m = BuildDriveCombo("C:\\Work\\Fw\\Old", ThreeDrives);
  struct Row {
    const char* text;
    int picture, indent;
    const char* target;
  };
  const Row rows[] = {
      {"Съемный диск (A:)", 2, 0, "A:"},  {"Локальный диск (C:)", 0, 0, "C:"},
      {"Work", 4, 2, "C:\\Work"},         {"Fw", 4, 4, "C:\\Work\\Fw"},
      {"Old", 4, 6, "C:\\Work\\Fw\\Old"}, {"CD-ROM дисковод (D:)", 1, 0, "D:"},
      {"", kNoPicture, 0, ":"},
  };
  ASSERT_EQ(m.entries.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m.entries[i].text, rows[i].text);
    EXPECT_EQ(m.entries[i].picture, rows[i].picture);
    EXPECT_EQ(m.entries[i].indent, rows[i].indent);
    EXPECT_EQ(m.entries[i].target, rows[i].target);
  }
  EXPECT_EQ(m.selected, 4);

  // A drive root selects the drive itself; repeated names keep the path up
  // to the deepest one.
  EXPECT_EQ(BuildDriveCombo("C:\\", ThreeDrives).selected, 1);
  ComboModel rep = BuildDriveCombo("C:\\A\\B\\A", ThreeDrives);
  // Rows 2 and 4 are both named "A"; both targets are the full path, matching the
  // FolderForPathEntry rule above.
  EXPECT_EQ(rep.entries[2].target, "C:\\A\\B\\A");
  EXPECT_EQ(rep.entries[4].target, "C:\\A\\B\\A");
  // Lower-case letter or a share: drives only, nothing selected.
  for (const char* folder : {"c:\\Work", "\\\\srv\\share"}) {
    ComboModel none = BuildDriveCombo(folder, ThreeDrives);
    // Four rows are the four drives ThreeDrives knows, with no rows for the folder's parts.
    EXPECT_EQ(none.entries.size(), 4u);
    EXPECT_EQ(none.selected, -1);
  }
}

// The folder goes under the volume with the longest mount that contains it. The trailing slash of
// "/media/usb/fw/old/" adds no row, so "fw" and "old" take indents 2 and 4 and "old" (row 3) is
// selected. The network volume follows after the inserted parts.
TEST(BrowserCombo, VolumesWithTheFolderUnderTheLongestMount) {
  const std::vector<Volume> volumes = {{"/", DriveKind::kFixed},
                                       {"/media/usb", DriveKind::kRemovable},
                                       {"/mnt/share", DriveKind::kNetwork}};
  ComboModel m = BuildVolumeCombo("/media/usb/fw/old/", volumes);
  ASSERT_EQ(m.entries.size(), 5u);
  EXPECT_EQ(m.entries[0].text, "Локальный диск (/)");
  EXPECT_EQ(m.entries[1].text, "Съемный диск (/media/usb)");
  EXPECT_EQ(m.entries[1].target, "/media/usb");
  EXPECT_EQ(m.entries[2].text, "fw");
  EXPECT_EQ(m.entries[2].indent, 2);
  EXPECT_EQ(m.entries[2].target, "/media/usb/fw");
  EXPECT_EQ(m.entries[3].text, "old");
  EXPECT_EQ(m.entries[3].indent, 4);
  EXPECT_EQ(m.entries[4].text, "Сетевой диск (/mnt/share)");
  EXPECT_EQ(m.selected, 3);

  // "/media/usbx" is not on the volume "/media/usb".
  ComboModel root = BuildVolumeCombo("/media/usbx", volumes);
  // With no mount other than "/" containing it, both parts of "/media/usbx" sit under the root
  // volume at rows 1 and 2.
  EXPECT_EQ(root.entries[1].text, "media");
  EXPECT_EQ(root.entries[2].text, "usbx");
  EXPECT_EQ(root.selected, 2);
  // A folder that is exactly a mount point selects that volume's own row: 0 for "/", 2 for
  // "/mnt/share".
  EXPECT_EQ(BuildVolumeCombo("/", volumes).selected, 0);
  EXPECT_EQ(BuildVolumeCombo("/mnt/share", volumes).selected, 2);
}

// From the cases: a name with "m", then digits, ".", digits and "v" gets a key from its two
// numbers. Each number keeps its own text and gets "00" in front if its value is below 10, or "0"
// if below 100. For example "1" becomes "001", "10" becomes "010", and "05" becomes "0005". Text
// after the "v" is ignored. A malformed name with both letters gets "7~", a name with an "m" but
// no "v" gets "8", and one with no "m" gets "9".
TEST(BrowserList, OrderKeys) {
  struct Case {
    const char* name;
    const char* key;
  };
  const Case cases[] = {
      {"Xm1.5v.zarvel", "001005"},
      {"Xm2.10v.zarvel", "002010"},
      {"Xm10.1v.zarvel", "010001"},
      {"Xm123.05v_a.zarvel", "1230005"},  // "05" keeps its text: 0005
      {"firmware.zarvel", "8"},           // an "m", no "v"
      {"notes.zarvel", "9"},              // no "m"
      {"Xm.5v.zarvel", "7~"},             // empty first part
      {"Xma.5v.zarvel", "7~"},            // letters in a part
      {"Xm15v.zarvel", "7~"},             // no "."
      {"vXm1.2.zarvel", "7~"},            // "v" before the "m"
      {"Fm1.2v.bin.zarvel", "001002"},    // only the last extension goes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OrderKey(c.name), c.key) << c.name;
  }
}

// ASCII letters are folded to upper case before the byte codes are compared, which is why "_" ends
// up after "B". A text that begins another sorts first.
TEST(BrowserList, CompareFoldsOnlyAsciiLetters) {
  EXPECT_EQ(CompareListText("abc", "ABC"), 0);
  EXPECT_LT(CompareListText("abc", "abd"), 0);
  EXPECT_LT(CompareListText("ab", "abc"), 0);
  // Folding to upper case puts "_" (0x5F) after the letters.
  EXPECT_GT(CompareListText("a_", "ab"), 0);
  // Cyrillic is compared by code: "Я" and "я" differ.
  EXPECT_NE(CompareListText("Я", "я"), 0);
}

// Past ASCII the Windows-1251 code decides, not the UTF-8 bytes: "–", "—",
// "ё" and "№" (0x96, 0x97, 0xB8, 0xB9) come before the Cyrillic letters
// (0xC0..0xFF), "Ё" (0xA8) before "А", and "я" (0xFF) last of them.
TEST(BrowserList, SortsInWindows1251CodeOrder) {
  // "€" is 0x88 in Windows-1251, so it falls between the ASCII letters and "–" (0x96).
  const std::vector<std::string> ordered = {"a", "z", "€", "–", "—", "Ё",
                                            "ё", "№", "А", "Я", "а", "я"};
  // Each neighbouring pair is checked in both directions, so the whole chain is a strict order and
  // no pair compares equal.
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    SCOPED_TRACE(ordered[i] + " < " + ordered[i + 1]);
    EXPECT_LT(CompareListText(ordered[i], ordered[i + 1]), 0);
    EXPECT_GT(CompareListText(ordered[i + 1], ordered[i]), 0);
  }
  // Characters the code page lacks, and bytes that are no UTF-8, come
  // after every one it has; equal text compares equal.
  EXPECT_LT(CompareListText("я", "漢"), 0);
  // A lone 0xFF byte is not valid UTF-8, and it still sorts after "я".
  EXPECT_LT(CompareListText("я", std::string("\xFF")), 0);
  EXPECT_EQ(CompareListText("Прошивка ё", "Прошивка ё"), 0);
  EXPECT_LT(CompareListText("Прошивка №1", "Прошивка А"), 0);
}

// The parent ".." comes first, then folders by name with ASCII case ignored ("Alpha" before
// "beta"), then files by order key. Files whose keys are equal fall back to their names: "am",
// "Xm" and "Ym" all have key "002010" and fold to AM < XM < YM. Keys "7~", "8" and "9" follow
// every numeric key because digits below 7 come first.
TEST(BrowserList, SortsParentFoldersThenFilesByKey) {
  std::vector<ListItem> items = {
      MakeFileItem("notes.zarvel", 10, "d"),
      MakeFileItem("firmware.zarvel", 2056, "d"),
      MakeFolderItem("beta", "d"),
      MakeFileItem("Xm10.1v.zarvel", 59912, "d"),
      MakeFileItem("Xm.1v.zarvel", 59912, "d"),
      MakeFolderItem("Alpha", "d"),
      MakeParentItem("d"),
      MakeFileItem("Xm2.10v.zarvel", 61960, "d"),
      MakeFileItem("Ym2.10v.zarvel", 61960, "d"),
      MakeFileItem("am2.10v.zarvel", 61960, "d"),
  };
  SortListItems(items);
  std::vector<std::string> names;
  for (const ListItem& item : items) names.push_back(item.caption);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "..", "Alpha", "beta", "am2.10v.zarvel",
                       "Xm2.10v.zarvel", "Ym2.10v.zarvel", "Xm10.1v.zarvel",
                       "Xm.1v.zarvel", "firmware.zarvel", "notes.zarvel"}));
}

// The list is sorted on each text's weights worked out once; it must come
// out exactly as three stable sorts by CompareListText would leave it:
// case-folded ASCII, Windows-1251 codes, characters and bytes past that code
// page, texts that begin others, and equal keys that keep their order.
TEST(BrowserList, SortAgreesWithTheComparisonRowByRow) {
  const std::vector<std::string> names = {"b.zarvel",
                                          "B.zarvel",
                                          "Xm1.5v.zarvel",
                                          "xm1.5v.zarvel",
                                          "Xm1.5v_.zarvel",
                                          "Xm1.5vA.zarvel",
                                          "ё.zarvel",
                                          "Ё.zarvel",
                                          "№1.zarvel",
                                          "–.zarvel",
                                          "—.zarvel",
                                          "я.zarvel",
                                          "漢.zarvel",
                                          "\xFF.zarvel",
                                          "\xC3.zarvel",
                                          "Прошивка.zarvel",
                                          "Прошивка ё.zarvel",
                                          "m.zarvel",
                                          "Xm2.10v.zarvel",
                                          "Xm10.1v.zarvel",
                                          "Xm.1v.zarvel",
                                          "a",
                                          "A",
                                          "ab",
                                          "Ab",
                                          "",
                                          "Я",
                                          "€"};
  // The parent item is added first and moved to the end by the reverse below, so the sort has to
  // bring it back to the top.
  std::vector<ListItem> items = {MakeParentItem("d")};
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Every third a folder; files of two sizes, so two descriptions.
    items.push_back(i % 3 == 0 ? MakeFolderItem(names[i], "d")
                               : MakeFileItem(names[i], 59912 + i % 2, "d"));
    // Equal captions such as "a" and "A" otherwise look alike in the row check.
    items.back().date = std::to_string(i);  // tells equal names apart
  }
  // Reversing makes the input order differ from the sorted order, so stability is tested on ties
  // instead of holding by chance.
  std::reverse(items.begin(), items.end());  // the parent item last
  std::vector<ListItem> expected = items;
  // Stable sorts applied by columns 0, 4 and 5 leave the rows ordered by column 5 first, ties
  // broken by column 4, then by column 0, with the input order kept for rows equal in all three.
  for (int column : {0, 4, 5}) {
    std::stable_sort(expected.begin(), expected.end(),
                     [column](const ListItem& x, const ListItem& y) {
                       return CompareListText(x.Column(column),
                                              y.Column(column)) < 0;
                     });
  }
  SortListItems(items);
  ASSERT_EQ(items.size(), expected.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Comparing caption plus date tells every row apart, including the equal names.
    EXPECT_EQ(items[i].caption + " " + items[i].date,
              expected[i].caption + " " + expected[i].date)
        << "row " << i;
  }
}

// The parent item gets picture 0, level key "Sort1Leavel" and order key "0". A file item gets
// picture 2, its size as decimal text, the size table's description, level key "Sort2Leavel" and
// its OrderKey. Column 0 is the caption, Column 1 the date text, and Column 5 the order key. The
// 5000000000-byte case goes past 32 bits. FormatListDate pads day, month, hour and minute to two
// digits, with the day first.
TEST(BrowserList, ItemsOfEachKind) {
  ListItem up = MakeParentItem("05.03.2012 14:07");
  EXPECT_EQ(up.caption, "..");
  EXPECT_EQ(up.picture, 0);
  EXPECT_EQ(up.level_key, "Sort1Leavel");
  EXPECT_EQ(up.order_key, "0");
  ListItem file = MakeFileItem("Xm1.5v.zarvel", 2056, "05.03.2012 14:07");
  EXPECT_EQ(file.picture, 2);
  EXPECT_EQ(file.size, "2056");
  EXPECT_EQ(file.description, "F149-F2419: Настройка");
  EXPECT_EQ(file.level_key, "Sort2Leavel");
  EXPECT_EQ(file.order_key, "001005");
  EXPECT_EQ(file.Column(0), "Xm1.5v.zarvel");
  EXPECT_EQ(file.Column(1), "05.03.2012 14:07");
  EXPECT_EQ(file.Column(5), "001005");
  EXPECT_EQ(MakeFileItem("big.zarvel", 5000000000ull, "").size, "5000000000");
  EXPECT_EQ(FormatListDate(2012, 3, 5, 14, 7), "05.03.2012 14:07");
}

TEST(BrowserDoubleClick, GoesUpAndEntersFolders) {
  // A null item does nothing.
  EXPECT_EQ(DoubleClickItem(nullptr, "/x", false, PathStyle::kPosix).action,
            DoubleClickAction::kNothing);
  ListItem up = MakeParentItem("");
  ListItem sub = MakeFolderItem("Old", "");
  DoubleClickResult r =
      DoubleClickItem(&up, "C:\\Work\\Fw", false, PathStyle::kWindows);
  EXPECT_EQ(r.action, DoubleClickAction::kShowFolder);
  EXPECT_EQ(r.work_dir, "C:\\Work");
  // The third argument being true does not stop entering a folder; the folder test in the next
  // file shows it does stop a file from being selected.
  r = DoubleClickItem(&sub, "C:\\Work\\Fw", true, PathStyle::kWindows);
  EXPECT_EQ(r.action, DoubleClickAction::kShowFolder);
  EXPECT_EQ(r.work_dir, "C:\\Work\\Fw\\Old");
  r = DoubleClickItem(&up, "/srv", false, PathStyle::kPosix);
  // The parent of a top-level POSIX folder is "/".
  EXPECT_EQ(r.work_dir, "/");
}

// Each case writes a file with the given header followed by 0xAB filler up to the given size.
// Selecting it gives the full path joined with "/", the name and folder labels, current_kind equal
// to the header's first byte, areas from the size table, and label_date from the header. A size of
// 59913 matches no table row, so no areas are set. A header whose marks fit no kind gives no
// label_date. cmd and hint are the same in every case.
TEST(BrowserDoubleClick, SelectingAFileSetsLabelsPresetsAndKind) {
  TempFolder dir;
  struct Case {
    std::vector<std::uint8_t> header;
    std::size_t size;
    std::optional<AreaPreset> areas;
    std::optional<std::string> label_date;
  };
  const Case cases[] = {
      {{11, 0, 0, 0x64, 0, 0x86, 0, 8},
       61960,
       AreaPreset{true, true},
       "1.1 (F149)"},
      {{12, 0, 0xFF, 0xFF, 0, 0xD7, 0, 0},
       120584,
       AreaPreset{true, false},
       "1.2 (F2419)"},
      {{11, 0, 0, 0, 0, 0, 0, 8},
       2056,
       AreaPreset{false, true},
       "F149 - Настройки"},
      {{12, 0, 0, 0, 0, 0, 0, 8},
       2056,
       AreaPreset{false, true},
       "F2419 - Настройки"},
      // Padded file: buttons and, for an odd header, Label_Date are kept.
      {{11, 0, 0, 0x64, 0, 0x86, 0, 0}, 59913, std::nullopt, "1.1 (F149)"},
      {{12, 0, 0, 0x64, 0, 0x86, 0, 8}, 100, std::nullopt, std::nullopt},
      {{7, 1, 2, 3, 4, 5, 6, 7}, 8, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<std::uint8_t> bytes(c.size, 0xAB);
    // The 8-byte case is exactly the header, so the copy fills the whole file.
    std::copy(c.header.begin(), c.header.end(), bytes.begin());
    dir.Write("Fm1.2v.zarvel", bytes);
    ListItem item = MakeFileItem("Fm1.2v.zarvel", c.size, "");
    DoubleClickResult r =
        DoubleClickItem(&item, dir.path(), false, PathStyle::kPosix);
    ASSERT_EQ(r.action, DoubleClickAction::kSelectFile);
    const FileSelection& s = r.selection;
    EXPECT_EQ(s.file_path, dir.path() + "/Fm1.2v.zarvel");
    EXPECT_EQ(s.label_file_name, "Fm1.2v.zarvel");
    EXPECT_EQ(s.label_path, dir.path());
    EXPECT_EQ(s.work_dir, dir.path());
    EXPECT_EQ(s.current_kind, c.header[0]);
    EXPECT_EQ(s.label_date, c.label_date);
    ASSERT_EQ(s.areas.has_value(), c.areas.has_value());
    if (c.areas) {
      EXPECT_EQ(s.areas->program, c.areas->program);
      EXPECT_EQ(s.areas->settings, c.areas->settings);
    }
    EXPECT_EQ(r.cmd, "Готов к загрузке");
    EXPECT_EQ(r.hint, "Для прошивки БОИ Zarvel нажмите кнопку \"ОБНОВИТЬ\" ->");
  }
}

TEST(BrowserDoubleClick, FileIsLeftAloneWhileUploadIsDownOrWhenItVanished) {
  TempFolder dir;
  dir.Write("Fm1.2v.zarvel", std::vector<std::uint8_t>(2056, 0));
  ListItem item = MakeFileItem("Fm1.2v.zarvel", 2056, "");
  // With the third argument true, a file item does nothing, and the file is not read.
  EXPECT_EQ(DoubleClickItem(&item, dir.path(), true, PathStyle::kPosix).action,
            DoubleClickAction::kNothing);

  // Vanished, or a pipe that would block the read.
  ASSERT_EQ(::mkfifo(dir.File("pipe.zarvel").c_str(), 0600), 0);
  // A missing file and a FIFO both end in kError with the item's name in the hint. The selection
  // stays empty, with no path and no areas.
  for (const char* name : {"gone.zarvel", "pipe.zarvel"}) {
    SCOPED_TRACE(name);
    ListItem gone = MakeFileItem(name, 2056, "");
    DoubleClickResult r =
        DoubleClickItem(&gone, dir.path(), false, PathStyle::kPosix);
    EXPECT_EQ(r.action, DoubleClickAction::kError);
    EXPECT_EQ(r.cmd, "Ошибка открытия файла!");
    EXPECT_EQ(r.hint, std::string("Не удалось открыть файл ") + name);
    EXPECT_TRUE(r.selection.file_path.empty());
    EXPECT_FALSE(r.selection.areas.has_value());
  }
}

}  // namespace
}  // namespace tavlin
