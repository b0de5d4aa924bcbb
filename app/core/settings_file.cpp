#include "app/core/settings_file.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "app/core/settings_file_encoding.h"
#include "firmware/atomic_file.h"
#include "firmware/utf8_path.h"
#include "settings/cp1251.h"

namespace tavlin {
namespace {

constexpr const char* kSection = "Настройки";
constexpr const char* kKeyViewStyle = "Вид списка файлов";
constexpr const char* kKeyWorkDir = "Рабочая директория";
constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";

std::string Trim(const std::string& s) {
  const char* ws = " \t\r";
  std::size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// ASCII letters fold, as the platform's INI routines compare names; the
// Cyrillic names of our keys are compared as they are.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) {
      return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// `text` as UTF-8: as it is when valid, else read as Windows-1251.
std::string DecodeText(const std::string& text) {
  return IsValidUtf8(text) ? text : Cp1251ToUtf8(text);
}

// The file as UTF-8 lines; nullopt when it cannot be read. Files written by
// earlier installations are Windows-1251: a name or a value that is not
// valid UTF-8 is taken as that. The decision is made for each name and each
// value on its own, so one odd byte in a value never turns the section's
// or the key's UTF-8 name into something else.
std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
  // Only a regular file is read: a pipe of that name would hold the start
  // of the program until someone wrote into it.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(PathFromUtf8(path), ec)) {
    return std::nullopt;
  }
  std::FILE* in = OpenUtf8File(path, "rb");
  if (in == nullptr) return std::nullopt;
  std::string text;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
    text.append(chunk, got);
  }
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) return std::nullopt;
  if (text.compare(0, 3, kUtf8Bom) == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!IsValidUtf8(line)) {
      const std::size_t eq = line.find('=');
      line = eq == std::string::npos ? DecodeText(line)
                                     : DecodeText(line.substr(0, eq)) + "=" +
                                           DecodeText(line.substr(eq + 1));
    }
    lines.push_back(line);
  }
  return lines;
}

// Section name of a "[name]" line.
std::optional<std::string> SectionOf(const std::string& line) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
  return Trim(t.substr(1, t.size() - 2));
}

// Key and value of a "key=value" line.
bool KeyValueOf(const std::string& line, std::string* key, std::string* value) {
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(line.substr(0, eq));
  *value = Trim(line.substr(eq + 1));
  return true;
}

std::optional<std::string> FindValue(const std::vector<std::string>& lines,
                                     const std::string& key_name) {
  bool in_section = false;
  for (const std::string& line : lines) {
    if (auto section = SectionOf(line)) {
      in_section = SameName(*section, kSection);
      continue;
    }
    std::string key, value;
    if (in_section && KeyValueOf(line, &key, &value) &&
        SameName(key, key_name)) {
      return value;
    }
  }
  return std::nullopt;
}

std::optional<int> ParseInt(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  int value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return text[0] == '-' ? -value : value;
}

// Sets `key` in our section of `lines`, adding the key or the section when
// they are missing.
void SetValue(std::vector<std::string>& lines, const std::string& key_name,
              const std::string& value) {
  const std::string new_line = key_name + "=" + value;
  bool in_section = false;
  std::optional<std::size_t> section_end;  // index after the section's last key
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (auto section = SectionOf(lines[i])) {
      if (in_section) break;
      in_section = SameName(*section, kSection);
      if (in_section) section_end = i + 1;
      continue;
    }
    if (!in_section) continue;
    std::string key, old;
    if (KeyValueOf(lines[i], &key, &old)) {
      if (SameName(key, key_name)) {
        lines[i] = new_line;
        return;
      }
      section_end = i + 1;
    }
  }
  if (section_end) {
    lines.insert(lines.begin() + static_cast<long>(*section_end), new_line);
    return;
  }
  if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
  lines.push_back(std::string("[") + kSection + "]");
  lines.push_back(new_line);
}

}  // namespace

int NormalizeViewStyle(int value) {
  return value == kViewIcon || value == kViewList || value == kViewReport
             ? value
             : kViewReport;
}

std::string SettingsFilePath(const std::string& start_dir) {
  return Utf8FromPath(PathFromUtf8(start_dir) / PathFromUtf8(kSettingsFileName));
}

AppSettings ReadSettingsFile(const std::string& path,
                             const std::string& start_dir) {
  AppSettings settings;
  settings.work_dir = start_dir;
  auto lines = ReadLines(path);
  if (!lines) return settings;
  if (auto text = FindValue(*lines, kKeyViewStyle)) {
    if (auto value = ParseInt(*text)) {
      settings.view_style = NormalizeViewStyle(*value);
    }
  }
  if (auto text = FindValue(*lines, kKeyWorkDir); text && !text->empty()) {
    settings.work_dir = *text;
  }
  return settings;
}

SettingsWriteResult WriteSettingsFile(const std::string& path,
                                      const AppSettings& settings) {
  std::vector<std::string> lines =
      ReadLines(path).value_or(std::vector<std::string>{});
  SetValue(lines, kKeyViewStyle,
           std::to_string(NormalizeViewStyle(settings.view_style)));
  // A line break in a folder name would cut the line in two and plant a
  // stray line in the file, and a name that is not UTF-8 (a Linux file name
  // may hold any bytes) would read back as other characters: such a folder
  // is not stored (the old value stays).
  if (settings.work_dir.find_first_of("\r\n") == std::string::npos &&
      IsValidUtf8(settings.work_dir)) {
    SetValue(lines, kKeyWorkDir, settings.work_dir);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  text = EncodeSettingsText(text, SystemSettingsEncoding());

  const ByteRun run{text.data(), text.size()};
  const AtomicWriteResult written =
      WriteFileAtomically(path, std::span<const ByteRun>(&run, 1));
  SettingsWriteResult result;
  result.ok = written.ok;
  result.message = written.message;
  return result;
}

}  // namespace tavlin
