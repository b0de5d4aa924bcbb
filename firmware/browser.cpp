#include "firmware/browser.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <unordered_map>

#include "firmware/firmware_texts.h"
#include "settings/cp1251.h"

namespace tavlin {
namespace {

char Separator(PathStyle style) {
  return style == PathStyle::kWindows ? '\\' : '/';
}

struct DriveKindRow {
  DriveKind kind;
  const char* text;  // nullptr: the entry has no text
  int picture;
};

constexpr DriveKindRow kDriveKinds[] = {
    {DriveKind::kFixed, texts::kDriveFixed, 0},
    {DriveKind::kCdRom, texts::kDriveCdRom, 1},
    {DriveKind::kRemovable, texts::kDriveRemovable, 2},
    {DriveKind::kNetwork, texts::kDriveNetwork, 3},
    {DriveKind::kUnknown, nullptr, kNoPicture},
};

const DriveKindRow& RowOf(DriveKind kind) {
  for (const DriveKindRow& row : kDriveKinds) {
    if (row.kind == kind) return row;
  }
  return kDriveKinds[std::size(kDriveKinds) - 1];
}

// A part of a file name as a decimal number, capped at 1000 (only "below 10",
// "below 100" and "from 100 up" matter); nullopt when it is not one.
std::optional<int> DecimalValue(const std::string& text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = std::min(1000, value * 10 + (c - '0'));
  }
  return value;
}

// Characters of `s` from 1-based `start`, `count` of them; empty when the
// count is below 1 or the start lies beyond the end.
std::string Mid(const std::string& s, long start, long count) {
  if (count < 1 || start < 1 || start > static_cast<long>(s.size())) return {};
  return s.substr(static_cast<std::size_t>(start - 1),
                  static_cast<std::size_t>(count));
}

// 1-based position of the first `c`, 0 when there is none.
long Pos(const std::string& s, char c) {
  std::size_t p = s.find(c);
  return p == std::string::npos ? 0 : static_cast<long>(p) + 1;
}

bool ReadsAsDecimal(const std::string& text, std::uint64_t* value) {
  if (text.empty()) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  *value = v;
  return true;
}

}  // namespace

std::string FallbackFolder(PathStyle style) {
  return style == PathStyle::kWindows ? kFallbackFolderWindows
                                      : kFallbackFolderPosix;
}

std::vector<std::string> SplitPath(const std::string& path, char sep) {
  std::vector<std::string> parts;
  if (path.empty()) return parts;
  std::size_t start = 0;
  while (true) {
    std::size_t p = path.find(sep, start);
    if (p == std::string::npos) {
      // The text after a trailing separator is an empty last line: dropped.
      if (start < path.size()) parts.push_back(path.substr(start));
      break;
    }
    parts.push_back(path.substr(start, p - start));
    start = p + 1;
  }
  return parts;
}

std::string JoinPath(const std::vector<std::string>& parts, char sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

std::string ParentFolder(const std::string& folder, PathStyle style) {
  std::vector<std::string> parts = SplitPath(folder, Separator(style));
  if (!parts.empty()) parts.pop_back();
  std::string out = JoinPath(parts, Separator(style));
  if (style == PathStyle::kPosix && out.empty()) return "/";
  return out;
}

std::string ChildPath(const std::string& folder, const std::string& name,
                      PathStyle style) {
  std::vector<std::string> parts = SplitPath(folder, Separator(style));
  parts.push_back(name);
  return JoinPath(parts, Separator(style));
}

std::string DriveText(DriveKind kind, const std::string& name) {
  const DriveKindRow& row = RowOf(kind);
  if (row.text == nullptr) return {};
  return std::string(row.text) + name + ")";
}

int DrivePicture(DriveKind kind) { return RowOf(kind).picture; }

ComboModel BuildDriveCombo(
    const std::string& folder,
    const std::function<std::optional<DriveKind>(char)>& kind_of) {
  ComboModel model;
  const std::vector<std::string> parts = SplitPath(folder, '\\');
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::optional<DriveKind> kind = kind_of(letter);
    if (!kind) continue;
    const std::string drive = std::string(1, letter) + ":";
    ComboEntry entry;
    entry.text = DriveText(*kind, drive);
    entry.picture = DrivePicture(*kind);
    entry.target = FolderForDriveEntry(entry.text);
    model.entries.push_back(entry);
    if (parts.empty() || parts[0] != drive) continue;
    for (std::size_t j = 1; j < parts.size(); ++j) {
      model.entries.push_back(
          {parts[j], kFolderPicture, static_cast<int>(2 * j),
           FolderForPathEntry(folder, parts[j], PathStyle::kWindows)});
    }
    model.selected = static_cast<int>(model.entries.size()) - 1;
  }
  return model;
}

std::string FolderForDriveEntry(const std::string& text) {
  if (text.size() < 3) return ":";
  return std::string(1, text[text.size() - 3]) + ":";
}

std::string FolderForPathEntry(const std::string& work_dir,
                               const std::string& entry_text, PathStyle style) {
  std::vector<std::string> parts = SplitPath(work_dir, Separator(style));
  while (!parts.empty() && parts.back() != entry_text) parts.pop_back();
  std::string out = JoinPath(parts, Separator(style));
  if (style == PathStyle::kPosix && out.empty()) return "/";
  return out;
}

ComboModel BuildVolumeCombo(const std::string& folder,
                            const std::vector<Volume>& volumes) {
  std::string dir = folder;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();

  // The volume holding the folder: the longest mount path that is a prefix
  // ending at a component boundary.
  int holder = -1;
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    const std::string& m = volumes[i].mount_path;
    bool holds = m == "/" ? !dir.empty() && dir[0] == '/'
                          : dir == m || (dir.size() > m.size() &&
                                         dir.compare(0, m.size(), m) == 0 &&
                                         dir[m.size()] == '/');
    if (holds &&
        (holder < 0 ||
         m.size() >
             volumes[static_cast<std::size_t>(holder)].mount_path.size())) {
      holder = static_cast<int>(i);
    }
  }

  ComboModel model;
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    const Volume& v = volumes[i];
    model.entries.push_back({DriveText(v.kind, v.mount_path),
                             DrivePicture(v.kind), 0, v.mount_path});
    if (static_cast<int>(i) != holder) continue;
    const std::string below =
        v.mount_path == "/" ? dir : dir.substr(v.mount_path.size());
    int depth = 0;
    for (const std::string& part : SplitPath(below, '/')) {
      if (part.empty()) continue;
      ++depth;
      model.entries.push_back(
          {part, kFolderPicture, 2 * depth,
           FolderForPathEntry(dir, part, PathStyle::kPosix)});
    }
    model.selected = static_cast<int>(model.entries.size()) - 1;
  }
  return model;
}

const std::string& ListItem::Column(int sort_column) const {
  switch (sort_column) {
    case 0:
      return caption;
    case 1:
      return date;
    case 2:
      return size;
    case 3:
      return description;
    case 4:
      return level_key;
    default:
      return order_key;
  }
}

std::string FormatListDate(int year, int month, int day, int hour, int minute) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d", day, month, year,
                hour, minute);
  return buf;
}

std::string OrderKey(const std::string& file_name) {
  std::string base = file_name;
  std::size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);

  const long m = Pos(base, 'm');
  if (m == 0) return "9";
  const long v = Pos(base, 'v');
  if (v == 0) return "8";
  const long d = Pos(base, '.');
  const std::string parts[2] = {Mid(base, m + 1, d - m - 1),
                                Mid(base, d + 1, v - d - 1)};
  std::string key;
  for (const std::string& part : parts) {
    std::optional<int> value = DecimalValue(part);
    // A name with "m" and "v" whose parts are not both decimal numbers
    // (an empty part, letters) gets "7~": after every key whose first
    // digit is 0 to 7, so after all versions up to 799, and before the
    // names without "v" ("8") or without "m" ("9").
    if (!value) return "7~";
    key += (*value < 10 ? "00" : *value < 100 ? "0" : "") + part;
  }
  return key;
}

namespace {

// The code point of the UTF-8 character at `at`, which is advanced past
// it; U+FFFD and one byte for a byte that starts no valid character.
char32_t DecodeUtf8(const std::string& text, std::size_t& at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  int extra = lead >= 0xF0 && lead <= 0xF4   ? 3
              : lead >= 0xE0 && lead <= 0xEF ? 2
              : lead >= 0xC2 && lead <= 0xDF ? 1
                                             : -1;
  if (extra < 0 || at + extra >= text.size()) {
    ++at;
    return 0xFFFD;
  }
  char32_t cp = lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[at + k]);
    if ((c & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  const char32_t min = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++at;
    return 0xFFFD;
  }
  at += extra + 1;
  return cp;
}

// Sort weight of every character past ASCII: its Windows-1251 code, the
// order the names have on the systems the tool is made for ("ё", "№", "–"
// and "—" before the Cyrillic letters). A character that code page lacks
// comes after all of them, by its code point.
const std::unordered_map<char32_t, unsigned>& Cp1251Weights() {
  static const std::unordered_map<char32_t, unsigned> weights = [] {
    std::unordered_map<char32_t, unsigned> map;
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
      const std::string utf8 =
          Cp1251ToUtf8(std::string(1, static_cast<char>(byte)));
      std::size_t at = 0;
      const char32_t cp = DecodeUtf8(utf8, at);
      if (cp != 0xFFFD) map.emplace(cp, byte);
    }
    return map;
  }();
  return weights;
}

// Weight of the character at `at` (advanced past it): ASCII letters folded
// to upper case, other ASCII by code, the rest as above; a byte that starts
// no valid UTF-8 character weighs by itself after everything else.
unsigned NextWeight(const std::string& text, std::size_t& at) {
  const unsigned char first = static_cast<unsigned char>(text[at]);
  if (first < 0x80) {
    ++at;
    return (first >= 'a' && first <= 'z') ? first - ('a' - 'A') : first;
  }
  const std::size_t start = at;
  const char32_t cp = DecodeUtf8(text, at);
  if (cp == 0xFFFD && at == start + 1) return 0x220000 + first;
  const auto& weights = Cp1251Weights();
  const auto found = weights.find(cp);
  return found != weights.end() ? found->second : 0x100 + cp;
}

}  // namespace

int CompareListText(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const unsigned x = NextWeight(a, i);
    const unsigned y = NextWeight(b, j);
    if (x != y) return x < y ? -1 : 1;
  }
  if (i == a.size() && j == b.size()) return 0;
  return i == a.size() ? -1 : 1;
}

namespace {

// The weights of a whole text, as CompareListText reads them one by one:
// two texts compare as these sequences do (a shorter one first when it is
// the other's beginning).
std::u32string ListTextWeights(const std::string& text) {
  std::u32string weights;
  weights.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    weights.push_back(static_cast<char32_t>(NextWeight(text, at)));
  }
  return weights;
}

}  // namespace

void SortListItems(std::vector<ListItem>& items) {
  // Three stable sorts, by name, by level key and by order key, as the
  // window's list applies them. A folder of 11,000 entries is sorted as
  // row numbers against each text's weights, worked out once per sort:
  // comparing the texts themselves decoded every name at every comparison
  // and moved the rows' strings at every merge step.
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::vector<std::u32string> keys(items.size());
  for (int column : {0, 4, 5}) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      keys[i] = ListTextWeights(items[i].Column(column));
    }
    std::stable_sort(
        order.begin(), order.end(),
        [&keys](std::size_t x, std::size_t y) { return keys[x] < keys[y]; });
  }
  std::vector<ListItem> sorted;
  sorted.reserve(items.size());
  for (std::size_t i : order) sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

ListItem MakeParentItem(const std::string& date) {
  ListItem item = MakeFolderItem("..", date);
  item.picture = kPictureParent;
  return item;
}

ListItem MakeFolderItem(const std::string& name, const std::string& date) {
  ListItem item;
  item.caption = name;
  item.picture = kPictureFolder;
  item.date = date;
  item.level_key = kLevelKeyFolder;
  item.order_key = "0";
  return item;
}

ListItem MakeFileItem(const std::string& name, std::uint64_t size,
                      const std::string& date) {
  ListItem item;
  item.caption = name;
  item.picture = kPictureFile;
  item.date = date;
  item.size = std::to_string(size);
  item.description = DescriptionBySize(size);
  item.level_key = kLevelKeyFile;
  item.order_key = OrderKey(name);
  return item;
}

DoubleClickResult DoubleClickItem(const ListItem* item,
                                  const std::string& work_dir, bool upload_down,
                                  PathStyle style) {
  DoubleClickResult result;
  if (item == nullptr) return result;
  if (item->picture == kPictureParent) {
    result.action = DoubleClickAction::kShowFolder;
    result.work_dir = ParentFolder(work_dir, style);
    return result;
  }
  if (item->picture == kPictureFolder) {
    result.action = DoubleClickAction::kShowFolder;
    result.work_dir = ChildPath(work_dir, item->caption, style);
    return result;
  }
  if (item->picture != kPictureFile || upload_down) return result;

  const std::string path = ChildPath(work_dir, item->caption, style);
  // The file may have vanished or be locked since the list was made: then
  // the selection stays as it was and only the status lines say why.
  std::FILE* f = OpenFirmwareFile(path);
  if (f == nullptr) {
    result.action = DoubleClickAction::kError;
    result.cmd = texts::kCmdOpenError;
    result.hint = std::string(texts::kCannotOpenPrefix) + item->caption;
    return result;
  }
  FileSelection& sel = result.selection;
  ImageHeader header;
  std::size_t got = std::fread(header.bytes.data(), 1, kHeaderSize, f);
  std::fclose(f);
  if (got > 0) {
    sel.current_kind = header.kind();
    if (LayoutOf(header.kind()) != nullptr) {
      sel.label_date = DescriptionByHeader(header);
    }
  }
  std::uint64_t size = 0;
  if (ReadsAsDecimal(item->size, &size)) sel.areas = AreaPresetBySize(size);
  sel.work_dir = work_dir;
  sel.file_path = path;
  sel.label_file_name = item->caption;
  sel.label_path = work_dir;
  result.action = DoubleClickAction::kSelectFile;
  result.cmd = texts::kCmdReady;
  result.hint = texts::kHintReady;
  return result;
}

}  // namespace tavlin
