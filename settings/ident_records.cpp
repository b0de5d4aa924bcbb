/*
 * Converts the unit's and the crane's identification records between their raw bytes and the
 * values the editor shows. Text fields are fixed-size runs of zero-padded Windows-1251 bytes:
 * FieldText decodes them to UTF-8, and PutField encodes them back, refusing text that cannot be
 * stored. The editor's numbers go through ParseInteger, which takes decimal or hex with "$" or
 * "0x". CraneIdentFromTexts turns the editor's texts into a record and checks it by encoding it
 * once.
 */
#include "settings/ident_records.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "settings/cp1251.h"
#include "settings/settings_texts.h"
#include "settings/unit_clock.h"

namespace tavlin {

namespace st = settings_texts;

// The first member is the group. The dialog starts a new heading whenever it differs from the
// previous row's, so the rows of one group must stay adjacent.
const std::array<IdentRow, kIdentRowCount> kIdentRows = {{
    {st::kListGroupUnit, "Номер БОИ"},
    {st::kListGroupUnit, "Модификация"},
    {st::kListGroupUnit, "Версия программы"},
    {st::kListGroupUnit, "Версия ГХ"},
    {st::kListGroupUnit, "Конфигурация"},
    {st::kListGroupUnit, "Версия РП"},
    {st::kListGroupUnit, "Изготовитель"},
    {st::kListGroupUnit, "Тип кранов"},
    {st::kListGroupCrane, "Марка крана"},
    {st::kListGroupCrane, "Номер крана"},
    {st::kListGroupCrane, "Изготовитель"},
    {st::kListGroupCrane, "Год изготовления"},
    {st::kListGroupCrane, "Группа режима нагр.(A)"},
    {st::kListGroupCrane, "Дата установки РП"},
    {st::kListGroupCrane, "Серв. организация"},
}};

namespace {

// Offsets inside the 98-byte reply to 0x14.
constexpr std::size_t kUnitNumberAt = 3, kUnitNumberSize = 8;
// Five one-byte values sit at 11 to 15: modification, program version, GH version, configuration
// and RP version.
constexpr std::size_t kModificationAt = 11;
// The maker takes bytes 16 to 35 and the crane types take bytes 36 to 95.
constexpr std::size_t kUnitMakerAt = 16, kUnitMakerSize = 20;
constexpr std::size_t kCraneTypesAt = 36, kCraneTypesSize = 60;

// Offsets inside the 104 data bytes of the crane record (frame offset - 3).
constexpr std::size_t kNumberAt = 0, kYearAt = 2, kGroupAt = 4, kMakeAt = 5;
// The date is three bytes at 20 to 22, and the crane maker starts right after it at 23.
constexpr std::size_t kDateAt = 20, kMakerAt = 23, kOrgAt = 63;

// A zero-padded text field: its bytes up to the first zero, as UTF-8.
std::string FieldText(const std::uint8_t* at, std::size_t size) {
  // With no zero byte the whole field is text, so an 8-byte unit number filled to the end yields 8
  // characters.
  std::size_t n = 0;
  while (n < size && at[n] != 0) ++n;
  return Cp1251ToUtf8(std::string(reinterpret_cast<const char*>(at), n));
}

std::string RangeMessage(const char* field, int min, int max) {
  char out[256];
  // snprintf cuts a longer message to 255 bytes plus its terminator.
  std::snprintf(out, sizeof out, st::kRangeFormat, field, min, max);
  return out;
}

std::string TooLongMessage(const char* field, int size) {
  char out[256];
  std::snprintf(out, sizeof out, st::kTooLongFormat, field, size);
  return out;
}

// Stores `utf8` zero-padded in `size` bytes; refuses, naming `field`, a text
// that does not fit or that Windows-1251 cannot hold.
bool PutField(const std::string& utf8, std::uint8_t* at, std::size_t size,
              const char* field, std::string* error) {
  std::string bad;
  const auto bytes = Utf8ToCp1251(utf8, &bad);
  if (!bytes) {
    char out[256];
    std::snprintf(out, sizeof out, st::kBadCharFormat, field, bad.c_str());
    if (error) *error = out;
    return false;
  }
  // A zero byte would end the text early in the unit.
  if (bytes->find('\0') != std::string::npos) {
    char out[256];
    std::snprintf(out, sizeof out, st::kBadCharFormat, field, "\\0");
    if (error) *error = out;
    return false;
  }
  // Length is checked in Windows-1251 bytes, one per Cyrillic letter. A 20-letter Russian name
  // fits a 20-byte field even though it takes 40 bytes in UTF-8.
  if (bytes->size() > size) {
    if (error) *error = TooLongMessage(field, static_cast<int>(size));
    return false;
  }
  // Clearing first means a shorter text replaces a longer old one without leaving its tail behind.
  std::memset(at, 0, size);
  std::memcpy(at, bytes->data(), bytes->size());
  return true;
}

// An integer field of the editor in [0, max].
bool ParseField(const std::string& text, int max, const char* field, int* value,
                std::string* error) {
  const auto parsed = ParseInteger(text);
  if (!parsed) {
    if (error) *error = InvalidIntegerMessage(text);
    return false;
  }
  // Hex is accepted here too: "$FFFF" gives 65535. A negative value such as "-1" is refused with
  // the range message.
  if (*parsed < 0 || *parsed > max) {
    if (error) *error = RangeMessage(field, 0, max);
    return false;
  }
  *value = *parsed;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> ParseInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' &&
             (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // An empty text, or one that is just "-", "$" or "0x", has no digits and is refused.
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = HexDigit(text[i]);
    // A digit must belong to the base, so "1A" is refused in decimal.
    if (d < 0 || d >= base) return std::nullopt;
    value = value * base + d;
    // Stopping at 4294967295 keeps the int64 from overflowing on long digit strings.
    if (value > std::int64_t{std::numeric_limits<std::uint32_t>::max()}) {
      return std::nullopt;
    }
  }
  if (negative) value = -value;
  // Hex texts may spell the full 32-bit pattern ($FFFFFFFF is -1).
  if (base == 16 && value > std::numeric_limits<std::int32_t>::max()) {
    // For example, $FFFFFFFF = 4294967295 becomes -1. "-$FFFFFFFF" is already negative and then
    // fails the range check, and so does decimal 4294967295.
    value -= std::int64_t{1} << 32;
  }
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::string InvalidIntegerMessage(const std::string& text) {
  std::string message = st::kInvalidInteger;
  // Only the first "%s" of the message pattern is replaced by the text.
  message.replace(message.find("%s"), 2, text);
  return message;
}

// This reads offsets 3 to 95 of the reply.
UnitIdentRecord ParseUnitIdent(const std::uint8_t* reply) {
  UnitIdentRecord r;
  r.unit_number = FieldText(reply + kUnitNumberAt, kUnitNumberSize);
  r.modification = reply[kModificationAt];
  r.program_version = reply[kModificationAt + 1];
  r.gh_version = reply[kModificationAt + 2];
  r.configuration = reply[kModificationAt + 3];
  r.rp_version = reply[kModificationAt + 4];
  r.maker = FieldText(reply + kUnitMakerAt, kUnitMakerSize);
  r.crane_types = FieldText(reply + kCraneTypesAt, kCraneTypesSize);
  return r;
}

bool EncodeUnitIdent(const UnitIdentRecord& record, std::uint8_t* reply,
                     std::string* error) {
  // This writes in place. The five one-byte values are stored only after all three texts fit, and
  // a failing text stops the chain with the earlier texts already written.
  if (!PutField(record.unit_number, reply + kUnitNumberAt, kUnitNumberSize,
                st::kFieldUnitNumber, error) ||
      !PutField(record.maker, reply + kUnitMakerAt, kUnitMakerSize,
                kIdentRows[kRowUnitMaker].caption, error) ||
      !PutField(record.crane_types, reply + kCraneTypesAt, kCraneTypesSize,
                kIdentRows[kRowCraneTypes].caption, error)) {
    return false;
  }
  reply[kModificationAt] = record.modification;
  reply[kModificationAt + 1] = record.program_version;
  reply[kModificationAt + 2] = record.gh_version;
  reply[kModificationAt + 3] = record.configuration;
  reply[kModificationAt + 4] = record.rp_version;
  return true;
}

CraneIdentRecord ParseCraneIdent(const std::uint8_t* data) {
  CraneIdentRecord r;
  // The value is little-endian: bytes 0x39, 0x30 give 0x3039 = 12345.
  r.crane_number =
      static_cast<std::uint16_t>(data[kNumberAt] | data[kNumberAt + 1] << 8);
  r.year = static_cast<std::uint16_t>(data[kYearAt] | data[kYearAt + 1] << 8);
  r.group = data[kGroupAt];
  r.make = FieldText(data + kMakeAt, kMakeSize);
  // The date bytes are kept raw. DateText prints them as hex digits.
  r.date = {data[kDateAt], data[kDateAt + 1], data[kDateAt + 2]};
  r.maker = FieldText(data + kMakerAt, kCraneMakerSize);
  r.organisation = FieldText(data + kOrgAt, kOrgSize);
  return r;
}

bool EncodeCraneIdent(const CraneIdentRecord& record, std::uint8_t* data,
                      std::string* error) {
  // The record is built in a zeroed local buffer, so bytes outside every field go out as zero. The
  // caller's data changes only if every text fits.
  std::uint8_t out[kCraneIdentSize] = {};
  out[kNumberAt] = static_cast<std::uint8_t>(record.crane_number);
  out[kNumberAt + 1] = static_cast<std::uint8_t>(record.crane_number >> 8);
  out[kYearAt] = static_cast<std::uint8_t>(record.year);
  out[kYearAt + 1] = static_cast<std::uint8_t>(record.year >> 8);
  out[kGroupAt] = record.group;
  if (!PutField(record.make, out + kMakeAt, kMakeSize, st::kFieldMake, error)) {
    return false;
  }
  for (std::size_t k = 0; k < 3; ++k) out[kDateAt + k] = record.date[k];
  if (!PutField(record.maker, out + kMakerAt, kCraneMakerSize, st::kFieldMaker,
                error) ||
      !PutField(record.organisation, out + kOrgAt, kOrgSize, st::kFieldOrg,
                error)) {
    return false;
  }
  std::memcpy(data, out, kCraneIdentSize);
  return true;
}

std::string DateText(const std::array<std::uint8_t, 3>& bytes) {
  char out[16];
  // Each byte prints as two hex digits: {0x28, 0x02, 0x11} gives "28.02.11".
  std::snprintf(out, sizeof out, "%02X.%02X.%02X", bytes[0], bytes[1],
                bytes[2]);
  return out;
}

std::optional<std::array<std::uint8_t, 3>> ParseDateText(
    const std::string& text, bool allow_unset) {
  const auto v = ParseDigitPairs(text);
  if (!v) return std::nullopt;
  // Three zero values mean no date is set. They are accepted only when allow_unset is true; any
  // other values must form a real date.
  const bool unset = (*v)[0] == 0 && (*v)[1] == 0 && (*v)[2] == 0;
  if (!(unset && allow_unset) && !IsRealDate((*v)[0], (*v)[1], (*v)[2])) {
    return std::nullopt;
  }
  return std::array<std::uint8_t, 3>{ToBcd((*v)[0]), ToBcd((*v)[1]),
                                     ToBcd((*v)[2])};
}

bool CraneIdentFromTexts(const CraneIdentTexts& texts, CraneIdentRecord* out,
                         std::string* error) {
  CraneIdentRecord r;
  int number = 0, year = 0, group = 0;
  // The limits 65535 and 255 match the uint16 and uint8 casts below, so an accepted value never
  // wraps.
  if (!ParseField(texts.crane_number, 65535, st::kFieldCraneNumber, &number,
                  error) ||
      !ParseField(texts.year, 65535, st::kFieldYear, &year, error) ||
      !ParseField(texts.group, 255, st::kFieldGroup, &group, error)) {
    return false;
  }
  r.crane_number = static_cast<std::uint16_t>(number);
  r.year = static_cast<std::uint16_t>(year);
  r.group = static_cast<std::uint8_t>(group);
  r.make = texts.make;
  const auto date = ParseDateText(texts.date, /*allow_unset=*/true);
  if (!date) {
    if (error) *error = st::kBadDate;
    return false;
  }
  r.date = *date;
  r.maker = texts.maker;
  r.organisation = texts.organisation;
  // The texts are checked against their fields by encoding them once.
  std::uint8_t scratch[kCraneIdentSize];
  // The trial encoding reports a text that is too long or holds a character with no Windows-1251
  // byte, naming its field, before anything reaches the unit. On any failure *out keeps its old
  // value.
  if (!EncodeCraneIdent(r, scratch, error)) return false;
  *out = std::move(r);
  return true;
}

}  // namespace tavlin
