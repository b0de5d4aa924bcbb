/*
 * Tests the conversion between the unit's 8-byte clock record, its display text and the time and
 * date the operator types, plus the PC clock's two-digit texts. Bytes go through ClockFromBytes
 * into a record and ClockText renders it; typed texts go through ClockFromTexts, which either
 * fills the record or sets an error message, and ClockToBytes turns the record back into bytes.
 * The tests pin the byte order, the digit-per-nibble coding, which separators are accepted and
 * where calendar limits reject input.
 */
#include "settings/unit_clock.h"

#include <gtest/gtest.h>

#include <utility>

namespace tavlin {
namespace {

// The display text is built from the raw nibbles, so it equals the hex spelling of each byte.
TEST(UnitClockTest, TextShowsBcdBytesAsHex) {
  // Bytes 0..2 hold seconds, minutes and hours and bytes 4..6 hold day, month and year, as the
  // expected text "14:05:09  28.02.11" shows.
  const std::uint8_t bytes[8] = {0x09, 0x05, 0x14, 0x01,
                                 0x28, 0x02, 0x11, 0x90};
  EXPECT_EQ(ClockText(ClockFromBytes(bytes)), "14:05:09  28.02.11");
  // 0x5A is not a decimal digit pair, yet ClockText does not reject it and prints it as "5A".
  const std::uint8_t odd[8] = {0x5A, 0x00, 0x00, 0x01, 0x01, 0x01, 0x00, 0x90};
  EXPECT_EQ(ClockText(ClockFromBytes(odd)), "00:00:5A  01.01.00");
}

// Each typed pair becomes one byte whose nibbles are the two digits, so "30" becomes 0x30 and not
// 30.
TEST(UnitClockTest, TypedTimeAndDateBecomeTheRecord) {
  UnitClockRecord r;
  std::string error;
  ASSERT_TRUE(ClockFromTexts("07:30:00", "01.06.12", &r, &error)) << error;
  // "07:30:00" fills bytes 0..2 in reverse order (00, 30, 07) and "01.06.12" fills bytes 4..6;
  // bytes 3 and 7 take the values shown.
  EXPECT_EQ(ClockToBytes(r),
            (std::array<std::uint8_t, 8>{0x00, 0x30, 0x07, 0x01, 0x01, 0x06,
                                         0x12, 0x90}));
  // Any separators, as before, even a letter outside ASCII.
  for (const auto& [time, date] :
       {std::pair{"07-30-00", "01/06/12"}, std::pair{"07ч30м00", "01г06г12"}}) {
    // Cyrillic separators take several bytes in UTF-8 yet give the same record as ':' and '.', so
    // fields are found by their digits and not by fixed byte offsets.
    UnitClockRecord same;
    ASSERT_TRUE(ClockFromTexts(time, date, &same, &error)) << time;
    EXPECT_EQ(ClockToBytes(same), ClockToBytes(r)) << time;
  }
  // A last pair cut to one character is read as that one digit.
  ASSERT_TRUE(ClockFromTexts("12:34:5", "29.02.12", &r, &error)) << error;
  // "12:34:5" keeps its single last digit as 0x05, while a single leading digit such as "7:30:00"
  // is refused below.
  EXPECT_EQ(r.seconds, 0x05);
  // 29.02.12 passes the calendar check because 2012 is a leap year; 29.02.13 is refused below.
  EXPECT_EQ(r.day, 0x29);
}

// Every bad time gives the same time message and every bad date the same date message, whatever
// the field that failed.
TEST(UnitClockTest, RefusesWhatIsNotARealTimeAndDate) {
  struct Case {
    const char* time;
    const char* date;
    const char* message;
  } cases[] = {
      {"25:61:99", "01.01.12",
       "Время: нужно время в виде ЧЧ:ММ:СС (часы 00-23, минуты и секунды "
       "00-59)"},
      {"24:00:00", "01.01.12",
       "Время: нужно время в виде ЧЧ:ММ:СС (часы 00-23, минуты и секунды "
       "00-59)"},
      {"23:60:00", "01.01.12",
       "Время: нужно время в виде ЧЧ:ММ:СС (часы 00-23, минуты и секунды "
       "00-59)"},
      {"7:30:00", "01.01.12",
       "Время: нужно время в виде ЧЧ:ММ:СС (часы 00-23, минуты и секунды "
       "00-59)"},
      {"0A:30:00", "01.01.12",
       "Время: нужно время в виде ЧЧ:ММ:СС (часы 00-23, минуты и секунды "
       "00-59)"},
      {"", "01.01.12",
       "Время: нужно время в виде ЧЧ:ММ:СС (часы 00-23, минуты и секунды "
       "00-59)"},
      {"12:00:00", "00.01.12",
       "Дата: нужна дата в виде ДД.ММ.ГГ (день 01-31, месяц 01-12)"},
      {"12:00:00", "32.01.12",
       "Дата: нужна дата в виде ДД.ММ.ГГ (день 01-31, месяц 01-12)"},
      {"12:00:00", "01.13.12",
       "Дата: нужна дата в виде ДД.ММ.ГГ (день 01-31, месяц 01-12)"},
      {"12:00:00", "00.00.00",
       "Дата: нужна дата в виде ДД.ММ.ГГ (день 01-31, месяц 01-12)"},
      {"12:00:00", "01.01.2012",
       "Дата: нужна дата в виде ДД.ММ.ГГ (день 01-31, месяц 01-12)"},
      {"12:00:00", "30.02.12",
       "Дата: нужна дата в виде ДД.ММ.ГГ (день 01-31, месяц 01-12)"},
      {"12:00:00", "29.02.13",
       "Дата: нужна дата в виде ДД.ММ.ГГ (день 01-31, месяц 01-12)"},
      {"12:00:00", "31.11.12",
       "Дата: нужна дата в виде ДД.ММ.ГГ (день 01-31, месяц 01-12)"},
      {"12:00", "01.01.12",
       "Время: нужно время в виде ЧЧ:ММ:СС (часы 00-23, минуты и секунды "
       "00-59)"},
  };
  // A fresh record and error string per case, so no earlier case's message can satisfy this one.
  for (const auto& c : cases) {
    UnitClockRecord r;
    std::string error;
    EXPECT_FALSE(ClockFromTexts(c.time, c.date, &r, &error))
        << c.time << " " << c.date;
    EXPECT_EQ(error, c.message) << c.time << " " << c.date;
  }
  // The bounds themselves are real.
  UnitClockRecord r;
  std::string error;
  // The upper and lower limits of every field are accepted: 23:59:59 and 31.12.99, then 00:00:00
  // and 01.01.00.
  EXPECT_TRUE(ClockFromTexts("23:59:59", "31.12.99", &r, &error));
  EXPECT_TRUE(ClockFromTexts("00:00:00", "01.01.00", &r, &error));
}

// Year 2011 becomes "11", and single-digit fields are padded with a leading zero.
TEST(UnitClockTest, PcTextsAreTwoDigitFields) {
  const LocalDateTime t{2011, 2, 8, 4, 5, 9};
  EXPECT_EQ(PcDateText(t), "08.02.11");
  EXPECT_EQ(PcTimeText(t), "04:05:09");
}

}  // namespace
}  // namespace tavlin
