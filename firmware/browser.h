// The firmware file browser's logic, free of any window: path components,
// the drive/folder combo, the sorted file list and what a double click does.
// The window only displays these models and stores the results.
//
// Two path forms exist. The Windows form (the unit's original home) splits
// at "\" and starts with a drive "C:"; the POSIX form splits at "/" and
// starts at a mount point. Functions that differ take a PathStyle.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "firmware/firmware_file.h"
#include "firmware/firmware_image.h"

namespace tavlin {

enum class PathStyle { kWindows, kPosix };

// Folder shown when the saved folder cannot be entered.
inline constexpr const char* kFallbackFolderWindows = "C:";
inline constexpr const char* kFallbackFolderPosix = "/";
std::string FallbackFolder(PathStyle style);

// --- Path components -------------------------------------------------------

// Windows form: "C:\Work\Fw" -> {"C:", "Work", "Fw"}; "C:\" -> {"C:"}
// (a final empty component after a trailing separator is dropped).
std::vector<std::string> SplitPath(const std::string& path, char sep = '\\');
// Components joined with `sep` between them.
std::string JoinPath(const std::vector<std::string>& parts, char sep = '\\');

// The folder one level up ("C:\Work" -> "C:", "/a/b" -> "/a", "/a" -> "/").
std::string ParentFolder(const std::string& folder, PathStyle style);
// `folder` followed by the entry `name` ("/" + "x" -> "/x").
std::string ChildPath(const std::string& folder, const std::string& name,
                      PathStyle style);

// --- Drives and the combo ----------------------------------------------------

enum class DriveKind {
  kFixed,      // "Локальный диск (", picture 0
  kCdRom,      // "CD-ROM дисковод (", picture 1
  kRemovable,  // "Съемный диск (", picture 2
  kNetwork,    // "Сетевой диск (", picture 3
  kUnknown,    // RAM disk or unknown: no text, no picture
};

inline constexpr int kNoPicture = -1;
inline constexpr int kFolderPicture = 4;  // folder entries of the combo

// Text of a drive entry: kind text + `name` + ")", `name` being "D:" or a
// mount path such as "/media/usb". Empty for kUnknown.
std::string DriveText(DriveKind kind, const std::string& name);
int DrivePicture(DriveKind kind);  // 0..3, kNoPicture for kUnknown

struct ComboEntry {
  std::string text;
  int picture = kNoPicture;
  int indent = 0;      // 0 for drives/volumes, 2·j for the folder at depth j
  std::string target;  // WorkDir after the operator picks this entry
};

struct ComboModel {
  std::vector<ComboEntry> entries;
  int selected = -1;  // -1: nothing selected
};

// Windows form. `kind_of(letter)` is the kind of drive letter + ":", or
// nullopt when there is no such drive; letters are asked A to Z. The folder
// components follow the drive whose "X:" equals the first component exactly
// (case-sensitive), the deepest one selected.
ComboModel BuildDriveCombo(
    const std::string& folder,
    const std::function<std::optional<DriveKind>(char)>& kind_of);

// Drive entry rule: the third character from the end of the text, then ":".
// "Локальный диск (D:)" -> "D:"; an entry without text gives ":".
std::string FolderForDriveEntry(const std::string& text);

// Folder entry rule: drop components of `work_dir` from the deepest up until
// the deepest remaining one equals `entry_text`; join the rest.
// C:\Work\Fw\Old + "Work" -> C:\Work; C:\A\B\A + "A" -> C:\A\B\A.
std::string FolderForPathEntry(const std::string& work_dir,
                               const std::string& entry_text,
                               PathStyle style = PathStyle::kWindows);

// A mounted volume on POSIX systems (see volumes.h).
struct Volume {
  std::string mount_path;  // "/", "/media/usb"
  DriveKind kind = DriveKind::kFixed;
};

// POSIX form: every volume in the given order; under the volume holding
// `folder` (the longest mount path that is a prefix of it) the components
// below the mount path with indents 2·j, the deepest selected.
ComboModel BuildVolumeCombo(const std::string& folder,
                            const std::vector<Volume>& volumes);

// --- The file list
// -------------------------------------------------------------

inline constexpr int kPictureParent = 0;  // ".." : goes up
inline constexpr int kPictureFolder = 1;  // enters
inline constexpr int kPictureFile = 2;    // selects

inline constexpr const char* kLevelKeyFolder = "Sort1Leavel";
inline constexpr const char* kLevelKeyFile = "Sort2Leavel";

struct ListItem {
  std::string caption;  // "Имя"
  int picture = kPictureFolder;
  std::string date;         // sub item 0, "dd.mm.yyyy hh:mm"
  std::string size;         // sub item 1, files only, decimal bytes
  std::string description;  // sub item 2, DescriptionBySize for files
  std::string level_key;    // sub item 3 (hidden)
  std::string order_key;    // sub item 4 (hidden)

  // The text a comparison uses: 0 = caption, k > 0 = sub item k - 1.
  const std::string& Column(int sort_column) const;
};

// "dd.mm.yyyy hh:mm" (month 1..12).
std::string FormatListDate(int year, int month, int day, int hour, int minute);

// Order key of a firmware file name (the extension is dropped first).
// "Xm1.5v.zarvel" -> "001005"; no "m" -> "9"; "m" but no "v" -> "8".
std::string OrderKey(const std::string& file_name);

// Comparison of ListView_FileListCompare: ASCII letters folded to one case,
// every other character by its Windows-1251 code (names are UTF-8 here), so
// names sort as on the Russian systems the tool is made for. Negative, zero
// or positive.
int CompareListText(const std::string& a, const std::string& b);

// The three stable sorts: by caption, then level key, then order key. The
// result is ordered by order key, ties by level key, then by name.
void SortListItems(std::vector<ListItem>& items);

// An item of each kind from what a folder listing gives.
ListItem MakeParentItem(const std::string& date);
ListItem MakeFolderItem(const std::string& name, const std::string& date);
ListItem MakeFileItem(const std::string& name, std::uint64_t size,
                      const std::string& date);

// --- Double click
// --------------------------------------------------------------

enum class DoubleClickAction {
  kNothing,     // no item, or a file while the upload button is down
  kShowFolder,  // go up or enter: WorkDir := work_dir, then ShowFolder
  kSelectFile,  // a file was selected: apply `selection`
  kError,       // the file could not be opened: show cmd/hint, nothing else
};

struct FileSelection {
  std::string work_dir;         // unchanged folder (WorkDir)
  std::string file_path;        // FilePath
  std::string label_file_name;  // Label_FileName
  std::string label_path;       // Label_Path
  // Area buttons by size; nullopt leaves SpeedButton_PRG/SET as they are.
  std::optional<AreaPreset> areas;
  // Label_Date text by header; nullopt keeps the previous text. The label
  // is made visible in any case.
  std::optional<std::string> label_date;
  // CurrentKind: the file's first byte (nullopt for an empty file: keep).
  std::optional<UnitKind> current_kind;
};

struct DoubleClickResult {
  DoubleClickAction action = DoubleClickAction::kNothing;
  std::string work_dir;     // kShowFolder: the new WorkDir
  FileSelection selection;  // kSelectFile
  std::string cmd;          // Label_Cmd for kSelectFile and kError
  std::string hint;         // Label_Hint for kSelectFile and kError
};

// What a double click on `item` (nullptr: nothing selected) does in folder
// `work_dir`. Selecting a file reads its first 8 bytes.
DoubleClickResult DoubleClickItem(const ListItem* item,
                                  const std::string& work_dir, bool upload_down,
                                  PathStyle style);

}  // namespace tavlin
