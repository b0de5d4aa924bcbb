#include "settings/unit_clock.h"

#include <cstdio>

#include "settings/settings_texts.h"

namespace tavlin {

namespace {

// Three pairs of decimal digits at 1-2, 4-5, 7-8 of an 8-character text,
// each checked against [lo, hi]; BCD bytes out.
bool ParsePairs(const std::string& text, const int (&lo)[3], const int (&hi)[3],
                std::uint8_t (&bcd)[3]) {
  if (text.size() != 8) return false;
  for (int k = 0; k < 3; ++k) {
    const char a = text[k * 3], b = text[k * 3 + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    const int v = (a - '0') * 10 + (b - '0');
    if (v < lo[k] || v > hi[k]) return false;
    bcd[k] = static_cast<std::uint8_t>((a - '0') << 4 | (b - '0'));
  }
  return true;
}

}  // namespace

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
  std::uint8_t t[3], d[3];
  if (!ParsePairs(time, {0, 0, 0}, {23, 59, 59}, t)) {
    if (error) *error = settings_texts::kBadClockTime;
    return false;
  }
  if (!ParsePairs(date, {1, 1, 0}, {31, 12, 99}, d)) {
    if (error) *error = settings_texts::kBadClockDate;
    return false;
  }
  UnitClockRecord r;
  r.hours = t[0];
  r.minutes = t[1];
  r.seconds = t[2];
  r.day = d[0];
  r.month = d[1];
  r.year = d[2];
  *out = r;
  return true;
}

std::string PcDateText(const LocalDateTime& t) {
  char out[32];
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
