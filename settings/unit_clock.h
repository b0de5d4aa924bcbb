// The unit's calendar clock record: 8 bytes, BCD, read by 0x12, set by 0x38.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tavlin {

struct UnitClockRecord {
  std::uint8_t seconds = 0;
  std::uint8_t minutes = 0;
  std::uint8_t hours = 0;
  std::uint8_t fixed3 = 0x01;  // always 0x01 when set
  std::uint8_t day = 0;
  std::uint8_t month = 0;
  std::uint8_t year = 0;       // within the century
  std::uint8_t fixed7 = 0x90;  // always 0x90 when set
};
inline constexpr std::size_t kClockRecordSize = 8;

UnitClockRecord ClockFromBytes(const std::uint8_t* bytes);
std::array<std::uint8_t, kClockRecordSize> ClockToBytes(
    const UnitClockRecord& record);

// "HH:MM:SS  DD.MM.YY" (two spaces), each byte as two upper-case hex digits,
// so a BCD clock reads as its decimal digits.
std::string ClockText(const UnitClockRecord& record);

// Three two-digit decimal fields at characters 1-2, 4-5 and 7-8 of a typed
// "HH:MM:SS" or "DD.MM.YY" (characters 3 and 6 may be anything), as their
// values. The last field may be cut to one digit ("12:34:5" has seconds 5),
// as the operator's field has always been read; anything else in a field, or
// a text of another length, gives nullopt.
std::optional<std::array<int, 3>> ParseDigitPairs(const std::string& text);
// True for a calendar date of this century: day within its month, February
// 29 in leap years (every fourth year, 00 included).
bool IsRealDate(int day, int month, int year_in_century);
// The last two decimal digits of `value` (not negative) as one BCD byte.
std::uint8_t ToBcd(int value);

// Edit_Time "HH:MM:SS" and Edit_Date "DD.MM.YY" to a record: a real time
// (hours 00-23, minutes and seconds 00-59) and a real date, read by
// ParseDigitPairs. False with the operator's message in `*error`.
bool ClockFromTexts(const std::string& time, const std::string& date,
                    UnitClockRecord* out, std::string* error);

// The PC's local date and time.
struct LocalDateTime {
  int year = 2000;  // full year
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};
// "dd.mm.yy" and "hh:mm:ss".
std::string PcDateText(const LocalDateTime& t);
std::string PcTimeText(const LocalDateTime& t);

}  // namespace tavlin
