/*
 * Turns a fault list into Fault records and applies them to the frames a unit sees. ParseFaults
 * cuts the text into lines, drops comments and blank lines, and hands each remaining line to
 * ParseLine. ParseLine looks the fault word up in kFaultNames, reads the rest as key=value pairs
 * (or a bare kind byte for kind) and checks the keys each fault requires. LoadFaultFile reads a
 * file whole and passes its text to ParseFaults. FaultSet::Match counts every command byte and
 * merges the effects of all faults whose command, occurrence and address filters pass.
 */
#include "emulator/faults.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace tavlin {
namespace {

// One row of the name table; needs_cmd makes ParseLine refuse the line when no cmd= is given.
struct FaultName {
  const char* name;
  FaultKind kind;
  bool needs_cmd;
};

constexpr FaultName kFaultNames[] = {
    {"refuse", FaultKind::kRefuse, true},
    {"silence", FaultKind::kSilence, true},
    {"short", FaultKind::kShort, true},
    {"garble", FaultKind::kGarble, false},
    {"kind", FaultKind::kKind, false},
    {"delay", FaultKind::kDelay, true},
    {"hangup", FaultKind::kHangUp, true},
    {"corrupt", FaultKind::kCorrupt, false},
};

// Accepts decimal, or hexadecimal after 0x/0X, and only when the whole text is digits of that
// base. So "12a", "-1" or a value beyond 64 bits give nullopt. A lone "0x" is too short to be
// stripped and then fails as decimal.
std::optional<std::uint64_t> ParseNumber(std::string_view s) {
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string LineError(int line, const std::string& what) {
  return "Список неисправностей, строка " + std::to_string(line) + ": " + what;
}

// Parses one non-empty line; returns an error text or "".
std::string ParseLine(std::string_view line, int line_no, Fault& fault) {
  std::istringstream in{std::string(line)};
  std::string word;
  in >> word;
  const FaultName* name = nullptr;
  for (const auto& n : kFaultNames) {
    if (word == n.name) name = &n;
  }
  if (!name) {
    return LineError(line_no, "неизвестная неисправность «" + word + "»");
  }
  // Starts from the defaults (refuse code 0x05, no cmd, nth 0) before any key is applied.
  fault = Fault{};
  fault.kind = name->kind;
  bool has_bytes = false, has_ms = false, has_kind = false;
  while (in >> word) {
    auto eq = word.find('=');
    // For kind, the first bare word is the kind byte: "kind 0x0C nth=2" sets kind_byte 12. A
    // second bare word falls through to the key=value error.
    if (name->kind == FaultKind::kKind && eq == std::string::npos &&
        !has_kind) {
      auto v = ParseNumber(word);
      if (!v || *v > 0xFF) {
        return LineError(line_no, "неверный тип БОИ «" + word + "»");
      }
      fault.kind_byte = static_cast<std::uint8_t>(*v);
      has_kind = true;
      continue;
    }
    if (eq == std::string::npos) {
      return LineError(line_no, "ожидается ключ=значение, а не «" + word + "»");
    }
    std::string key = word.substr(0, eq);
    std::string value = word.substr(eq + 1);
    if (key == "area") {
      if (value == "program") {
        fault.area = MemoryArea::kProgram;
      } else if (value == "settings") {
        fault.area = MemoryArea::kSettings;
      } else {
        return LineError(line_no, "неизвестная область «" + value + "»");
      }
      continue;
    }
    // The key is checked before its value is parsed, so an unknown key is reported as such even
    // when its value is not a number.
    static constexpr const char* kNumberKeys[] = {"cmd",  "nth",   "addr",
                                                  "code", "bytes", "ms"};
    if (std::find(std::begin(kNumberKeys), std::end(kNumberKeys), key) ==
        std::end(kNumberKeys)) {
      return LineError(line_no, "неизвестный ключ «" + key + "»");
    }
    auto v = ParseNumber(value);
    if (!v) {
      return LineError(line_no, "неверное число «" + value + "»");
    }
    // Values above 0xFF leave dst unwritten and report out of range: code=0x100 fails the line.
    auto byte_value = [&](std::uint8_t& dst) {
      if (*v > 0xFF) return false;
      dst = static_cast<std::uint8_t>(*v);
      return true;
    };
    bool good = true;
    // A key given twice keeps its last value.
    if (key == "cmd") {
      std::uint8_t c = 0;
      good = byte_value(c);
      fault.cmd = c;
    } else if (key == "nth") {
      // The bound keeps the cast to int in range.
      good = *v <= 1000000000;
      fault.nth = static_cast<int>(*v);
    } else if (key == "addr") {
      good = *v <= 0xFFFFFFFF;
      fault.addr = static_cast<std::uint32_t>(*v);
    } else if (key == "code") {
      good = byte_value(fault.code);
    } else if (key == "bytes") {
      good = *v <= 0xFFFFFFFF;
      fault.bytes = static_cast<std::size_t>(*v);
      has_bytes = true;
    } else if (key == "ms") {
      good = *v <= 0xFFFFFFFF;
      fault.ms = static_cast<std::uint32_t>(*v);
      has_ms = true;
    } else {
      return LineError(line_no, "неизвестный ключ «" + key + "»");
    }
    if (!good) {
      return LineError(line_no, "значение «" + value + "» вне допустимых");
    }
  }
  // The test is on presence, so cmd=0 counts as given.
  if (name->needs_cmd && !fault.cmd) {
    return LineError(line_no, "не указан cmd=");
  }
  if (fault.kind == FaultKind::kShort && !has_bytes) {
    return LineError(line_no, "не указан bytes=");
  }
  if (fault.kind == FaultKind::kDelay && !has_ms) {
    return LineError(line_no, "не указан ms=");
  }
  if (fault.kind == FaultKind::kKind && !has_kind) {
    return LineError(line_no, "не указан тип БОИ");
  }
  // A kind fault without cmd= applies only to frames with command byte 0x20.
  if (fault.kind == FaultKind::kKind && !fault.cmd) fault.cmd = 0x20;
  // Presence again: addr=0 is accepted.
  if (fault.kind == FaultKind::kCorrupt && !fault.addr) {
    return LineError(line_no, "не указан addr=");
  }
  return "";
}

}  // namespace

// Line numbers count every line, blank and comment lines too, so errors name the line as it stands
// in the file. A last line without a newline is still parsed.
FaultParseResult ParseFaults(std::string_view text) {
  FaultParseResult result;
  int line_no = 0;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text =
        nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++line_no;
    // A # anywhere starts the comment, so no value can contain one.
    if (auto hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    // Lines holding only spaces, tabs or carriage returns are skipped. The word reader also treats
    // a trailing \r as whitespace, so CRLF text parses.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    Fault fault;
    std::string error = ParseLine(line, line_no, fault);
    // All or nothing: faults already parsed from earlier lines are discarded.
    if (!error.empty()) {
      result.faults.clear();
      result.error = error;
      return result;
    }
    result.faults.push_back(fault);
  }
  return result;
}

FaultParseResult LoadFaultFile(const std::string& path) {
  // Only a regular file is read: a named pipe would hold the start until
  // someone wrote into it, a device would never end.
  std::error_code error;
  // A path that does not exist, or whose status cannot be read, falls through to the open below
  // and is reported there.
  if (std::filesystem::exists(path, error) &&
      !std::filesystem::is_regular_file(path, error)) {
    FaultParseResult result;
    result.error = "Список неисправностей не является обычным файлом: " + path;
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    FaultParseResult result;
    result.error = "Не удалось открыть список неисправностей: " + path;
    return result;
  }
  std::stringstream text;
  text << in.rdbuf();
  return ParseFaults(text.str());
}

// The count rises before any filtering, so nth=2 means the second frame with that byte whatever
// the faults are. All matching faults combine: delays add up, corrupt addresses collect, and for
// refuse, short and kind the later fault in the list wins.
FaultEffects FaultSet::Match(std::uint8_t cmd, MemoryArea area,
                             std::uint32_t begin, std::uint32_t end) {
  const int seen = ++seen_[cmd];
  FaultEffects effects;
  for (const Fault& f : faults_) {
    if (f.cmd && *f.cmd != cmd) continue;
    if (f.nth != 0 && f.nth != seen) continue;
    const MemoryArea fault_area = f.area.value_or(MemoryArea::kProgram);
    // Only with addr set: an explicit area must equal the frame's, and corrupt without an area
    // needs kProgram. The address must lie in [begin, end), so a frame passed an empty range never
    // matches an addr fault.
    if (f.addr) {
      if (f.area && *f.area != area) continue;
      if (f.kind == FaultKind::kCorrupt && fault_area != area) continue;
      if (*f.addr < begin || *f.addr >= end) continue;
    }
    switch (f.kind) {
      case FaultKind::kRefuse:
        effects.refuse_code = f.code;
        break;
      case FaultKind::kSilence:
        effects.silence = true;
        break;
      case FaultKind::kShort:
        effects.short_bytes = f.bytes;
        break;
      case FaultKind::kGarble:
        effects.garble = true;
        break;
      case FaultKind::kKind:
        effects.kind_byte = f.kind_byte;
        break;
      case FaultKind::kDelay:
        effects.delay_ms += f.ms;
        break;
      case FaultKind::kHangUp:
        effects.hangup = true;
        break;
      case FaultKind::kCorrupt:
        effects.corrupt_addrs.push_back(*f.addr);
        break;
    }
  }
  return effects;
}

}  // namespace tavlin
