/*
 * Converts between the unit's eight-byte BCD clock record, its display text and the operator's
 * typed time and date texts, and formats the PC's local date and time. ClockFromTexts checks both
 * texts with ParseDigitPairs and IsRealDate before encoding each field with ToBcd. ClockFromBytes
 * and ClockToBytes map the record to and from raw bytes in field order.
 */
#include "settings/unit_clock.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "settings/settings_texts.h"

namespace tavlin {

namespace {

// `text` split into its characters (UTF-8 sequences), so a separator typed
// as a Cyrillic letter still counts as one character.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (char c : text) {
    // A byte with top bits 10 is a UTF-8 continuation byte and joins the current character; any
    // other byte starts a new one. A leading stray continuation byte also opens a character, so
    // out.back() never runs on an empty vector.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 || out.empty()) {
      out.emplace_back();
    }
    out.back() += c;
  }
  return out;
}

bool IsDigit(const std::string& ch) {
  return ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9';
}

}  // namespace

std::optional<std::array<int, 3>> ParseDigitPairs(const std::string& text) {
  const std::vector<std::string> chars = Characters(text);
  // Seven characters allow a one-digit last field: for "12:34:5" the k=2 pass runs i from 6 to
  // min(8, 7), reading only index 6, so seconds are 5.
  if (chars.size() != 7 && chars.size() != 8) return std::nullopt;
  std::array<int, 3> values{};
  for (std::size_t k = 0; k < 3; ++k) {
    int value = 0;
    for (std::size_t i = k * 3; i < std::min(k * 3 + 2, chars.size()); ++i) {
      if (!IsDigit(chars[i])) return std::nullopt;
      value = value * 10 + (chars[i][0] - '0');
    }
    values[k] = value;
  }
  return values;
}

bool IsRealDate(int day, int month, int year_in_century) {
  static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30,
                                    31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) {
    return false;
  }
  // Year 00 passes the %4 test, so 29.02.00 is accepted.
  return !(month == 2 && day == 29 && year_in_century % 4 != 0);
}

std::uint8_t ToBcd(int value) {
  // Keeps the tens and units digits only: 123 gives (12 % 10) << 4 | 3 = 0x23.
  return static_cast<std::uint8_t>((value / 10 % 10) << 4 | (value % 10));
}

UnitClockRecord ClockFromBytes(const std::uint8_t* b) {
  return UnitClockRecord{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]};
}

std::array<std::uint8_t, kClockRecordSize> ClockToBytes(
    const UnitClockRecord& r) {
  return {r.seconds, r.minutes, r.hours, r.fixed3,
          r.day,     r.month,   r.year,  r.fixed7};
}

std::string ClockText(const UnitClockRecord& r) {
  char out[32];
  std::snprintf(out, sizeof out, "%02X:%02X:%02X  %02X.%02X.%02X", r.hours,
                r.minutes, r.seconds, r.day, r.month, r.year);
  return out;
}

bool ClockFromTexts(const std::string& time, const std::string& date,
                    UnitClockRecord* out, std::string* error) {
  const auto t = ParseDigitPairs(time);
  if (!t || (*t)[0] > 23 || (*t)[1] > 59 || (*t)[2] > 59) {
    if (error) *error = settings_texts::kBadClockTime;
    return false;
  }
  const auto d = ParseDigitPairs(date);
  if (!d || !IsRealDate((*d)[0], (*d)[1], (*d)[2])) {
    if (error) *error = settings_texts::kBadClockDate;
    return false;
  }
  UnitClockRecord r;
  r.hours = ToBcd((*t)[0]);
  r.minutes = ToBcd((*t)[1]);
  r.seconds = ToBcd((*t)[2]);
  r.day = ToBcd((*d)[0]);
  r.month = ToBcd((*d)[1]);
  r.year = ToBcd((*d)[2]);
  *out = r;
  return true;
}

std::string PcDateText(const LocalDateTime& t) {
  char out[32];
  // Taking each field modulo 100 keeps it to two digits: a year of 2031 prints as "31".
  std::snprintf(out, sizeof out, "%02d.%02d.%02d", t.day % 100, t.month % 100,
                t.year % 100);
  return out;
}

std::string PcTimeText(const LocalDateTime& t) {
  char out[32];
  std::snprintf(out, sizeof out, "%02d:%02d:%02d", t.hour % 100, t.minute % 100,
                t.second % 100);
  return out;
}

}  // namespace tavlin
