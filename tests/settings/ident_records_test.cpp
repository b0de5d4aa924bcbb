/*
 * Tests the identification records. Integers are parsed in decimal, 0x and $ hex forms. The unit
 * reply and the crane block are read from fixed byte offsets, with Windows-1251 text. Form texts
 * become a crane record after range, width and date checks, and that record is encoded back to
 * bytes. Text fields end at a zero byte unless they fill their width, and a refused input leaves
 * the output record unchanged.
 */
#include "settings/ident_records.h"

#include <gtest/gtest.h>

#include <cstring>

#include "settings/cp1251.h"

namespace tavlin {
namespace {

// Hex forms wrap into 32-bit signed values, so $FFFFFFFF gives -1, while decimal above 2147483647
// is refused; spaces are accepted only before the number.
TEST(ParseIntegerTest, AcceptsDecimalHexSignsAndLeadingSpaces) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"4660", 4660},
      {"  12", 12},
      {"-5", -5},
      {"+7", 7},
      {"0x1A", 26},
      {"0Xff", 255},
      {"$10", 16},
      {"-$10", -16},
      {"0012345", 12345},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"12 ", std::nullopt},  // trailing space is another character
      {"1a", std::nullopt},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"-", std::nullopt},
      {"2147483648", std::nullopt},
      {"99999999999", std::nullopt},
      {"12.5", std::nullopt},
      {"٣", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseInteger(c.text), c.value) << "'" << c.text << "'";
  }
}

TEST(ParseIntegerTest, InvalidMessageNamesTheText) {
  EXPECT_EQ(InvalidIntegerMessage("12a"), "'12a' is not a valid integer value");
}

// kIdentRows is indexed by row; row 0 is in the unit group and row 8 is in the crane group.
TEST(IdentRowsTest, CaptionsAndGroups) {
  EXPECT_STREQ(kIdentRows[0].caption, "Номер БОИ");
  EXPECT_STREQ(kIdentRows[0].group, "Идентификация Zarvel");
  EXPECT_STREQ(kIdentRows[7].caption, "Тип кранов");
  EXPECT_STREQ(kIdentRows[8].group, "Идентификация крана");
  EXPECT_STREQ(kIdentRows[12].caption, "Группа режима нагр.(A)");
  EXPECT_STREQ(kIdentRows[14].caption, "Серв. организация");
}

// After three leading bytes come the unit number at 3, single bytes from 11 to 15, the maker from
// 16 and the crane types from 36, which is a 60-byte field read whole when it has no terminator.
TEST(UnitIdentTest, ParsesFieldsAtTheirOffsets) {
  std::uint8_t reply[kUnitIdentReplyLength] = {0x80, 0x14, 0x5E};
  std::memcpy(reply + 3, "1234567", 7);  // zero byte at 10 ends it
  reply[11] = 3;
  reply[12] = 0;
  reply[13] = 255;
  reply[14] = 10;
  reply[15] = 7;
  // Converted to Windows-1251 because the reply holds code-page bytes; parsing must give the UTF-8
  // text back.
  const std::string maker = *Utf8ToCp1251("ООО Завод");
  std::memcpy(reply + 16, maker.data(), maker.size());
  std::memset(reply + 36, 'A', 60);  // full field, no terminator
  reply[96] = 'Z';                   // beyond the field: not part of it

  const UnitIdentRecord r = ParseUnitIdent(reply);
  EXPECT_EQ(r.unit_number, "1234567");
  EXPECT_EQ(r.modification, 3);
  EXPECT_EQ(r.gh_version, 255);
  EXPECT_EQ(r.rp_version, 7);
  EXPECT_EQ(r.maker, "ООО Завод");
  EXPECT_EQ(r.crane_types, std::string(60, 'A'));
}

// Eight characters fill the number field from 3 to 10 with no terminator, and reading stops there.
TEST(UnitIdentTest, AllZeroNumberIsEmptyAndEightCharactersAreKept) {
  std::uint8_t reply[kUnitIdentReplyLength] = {};
  EXPECT_EQ(ParseUnitIdent(reply).unit_number, "");
  std::memcpy(reply + 3, "123456789", 9);  // byte 11 belongs to the next field
  EXPECT_EQ(ParseUnitIdent(reply).unit_number, "12345678");
}

// Numbers are little-endian: 0x34,0x12 gives 4660 and 0xD9,0x07 gives 2009. The make fills bytes 5
// to 19, the date is three BCD bytes at 20 to 22 shown as DD.MM.YY, and the maker starts at 23. A
// zeroed organisation field reads as empty.
TEST(CraneIdentTest, ParsesDescribedBytes) {
  std::uint8_t data[kCraneIdentSize] = {0x34, 0x12, 0xD9, 0x07, 5};
  std::memcpy(data + 5, "ABCDEFGHIJKLMNO", 15);  // make fills its field
  data[20] = 0x05;
  data[21] = 0x11;
  data[22] = 0x09;
  const std::string maker = *Utf8ToCp1251("Завод");
  std::memcpy(data + 23, maker.data(), maker.size());

  const CraneIdentRecord r = ParseCraneIdent(data);
  EXPECT_EQ(r.crane_number, 4660);
  EXPECT_EQ(r.year, 2009);
  EXPECT_EQ(r.group, 5);
  EXPECT_EQ(r.make, "ABCDEFGHIJKLMNO");  // not run into the date bytes
  EXPECT_EQ(DateText(r.date), "05.11.09");
  EXPECT_EQ(r.maker, "Завод");
  EXPECT_EQ(r.organisation, "");
}

// A byte that is not BCD, such as 0x1A or 0xFF, is still printed as its two hex digits.
TEST(CraneIdentTest, DateTextShowsHexOfNonBcdBytes) {
  EXPECT_EQ(DateText({0x1A, 0x05, 0xFF}), "1A.05.FF");
}

// CraneIdentFromTexts fills the record and EncodeCraneIdent writes the block. The buffer starts as
// 0xEE, so the checks show that the encoder zeroes the unused tail of the maker field and byte
// 103.
TEST(CraneIdentTest, TextsBecomeTheDescribedBytes) {
  CraneIdentTexts texts{"4660",     "2009",  "5",     "КС-7001ABCDEFGH",
                        "31.12.99", "Завод", "Сервис"};
  CraneIdentRecord record;
  std::string error;
  ASSERT_TRUE(CraneIdentFromTexts(texts, &record, &error)) << error;
  std::uint8_t data[kCraneIdentSize];
  std::memset(data, 0xEE, sizeof data);
  ASSERT_TRUE(EncodeCraneIdent(record, data, &error));
  EXPECT_EQ(data[0], 0x34);
  EXPECT_EQ(data[1], 0x12);
  EXPECT_EQ(data[2], 0xD9);
  EXPECT_EQ(data[3], 0x07);
  EXPECT_EQ(data[4], 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data + 5), 15),
            *Utf8ToCp1251("КС-7001ABCDEFGH"));
  EXPECT_EQ(data[20], 0x31);
  EXPECT_EQ(data[21], 0x12);
  EXPECT_EQ(data[22], 0x99);
  EXPECT_EQ(data[23], 0xC7);  // "З"
  EXPECT_EQ(data[28], 0);     // rest of the maker field zero
  EXPECT_EQ(data[103], 0);    // spare byte
  // And back: a 15-character make is read back whole.
  EXPECT_EQ(ParseCraneIdent(data).make, "КС-7001ABCDEFGH");
}

TEST(CraneIdentTest, RefusesValuesThatDoNotFitTheirField) {
  // Each case changes one field of a record that is otherwise accepted.
  const CraneIdentTexts good{"1", "2000", "0", "", "00.00.00", "", ""};
  // Each "Ж" is two UTF-8 bytes but one Windows-1251 byte, so the 40-character limit counts
  // characters, not UTF-8 bytes.
  std::string org41;
  for (int i = 0; i < 41; ++i) org41 += "Ж";
  // Every bad date gives this one message: a day or month that cannot exist (29.02.11 falls in a
  // non-leap year), a zero day with a nonzero month, non-digit pairs, a one-digit first pair, or
  // empty text.
  const std::string kBadDate =
      "Дата установки РП: нужна дата в виде ДД.ММ.ГГ или 00.00.00";
  struct Case {
    std::string CraneIdentTexts::*field;
    std::string text;
    std::string message;
  } cases[] = {
      {&CraneIdentTexts::crane_number, "70000",
       "Номер крана: допустимы значения от 0 до 65535"},
      {&CraneIdentTexts::crane_number, "-1",
       "Номер крана: допустимы значения от 0 до 65535"},
      {&CraneIdentTexts::year, "65536",
       "Год изготовления крана: допустимы значения от 0 до 65535"},
      {&CraneIdentTexts::group, "256",
       "Группа режима нагружения (A): допустимы значения от 0 до 255"},
      {&CraneIdentTexts::crane_number, "12a",
       "'12a' is not a valid integer value"},
      {&CraneIdentTexts::year, "", "'' is not a valid integer value"},
      {&CraneIdentTexts::make, "КС-7001ABCDEFGHI",
       "Марка крана: не более 15 символов"},
      {&CraneIdentTexts::maker, std::string(41, 'x'),
       "Изготовитель крана: не более 40 символов"},
      {&CraneIdentTexts::organisation, org41,
       "Организация-программатор: не более 40 символов"},
      {&CraneIdentTexts::organisation, "Кран 日本",
       "Организация-программатор: недопустимый символ «日»"},
      {&CraneIdentTexts::date, "32.01.10", kBadDate},
      {&CraneIdentTexts::date, "1A.05.09", kBadDate},
      {&CraneIdentTexts::date, "01.13.10", kBadDate},
      {&CraneIdentTexts::date, "31.04.10", kBadDate},
      {&CraneIdentTexts::date, "29.02.11", kBadDate},
      {&CraneIdentTexts::date, "00.05.10", kBadDate},
      {&CraneIdentTexts::date, "1.05.09", kBadDate},
      {&CraneIdentTexts::date, "", kBadDate},
  };

  CraneIdentRecord out;
  std::string error;
  // The base texts must pass on their own, so each failure comes from the one changed field.
  ASSERT_TRUE(CraneIdentFromTexts(good, &out, &error)) << error;
  for (const auto& c : cases) {
    CraneIdentTexts texts = good;
    texts.*c.field = c.text;
    CraneIdentRecord record;
    record.crane_number = 77;
    error.clear();
    EXPECT_FALSE(CraneIdentFromTexts(texts, &record, &error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
    EXPECT_EQ(record.crane_number, 77) << c.text;  // output untouched
  }
}

// Slashes and even a two-byte UTF-8 letter can separate the pairs, and the last pair may have one
// digit; each pair is stored as BCD, so 31 becomes 0x31.
TEST(CraneIdentTest, InstallationDateIsReadLikeTheClockDate) {
  struct Case {
    const char* text;
    std::array<std::uint8_t, 3> bcd;
  } cases[] = {
      {"31.12.99", {0x31, 0x12, 0x99}},
      {"29.02.12", {0x29, 0x02, 0x12}},  // leap year
      {"05/11/09", {0x05, 0x11, 0x09}},  // any separators
      {"05ж11ж09", {0x05, 0x11, 0x09}},  // even a letter outside ASCII
      {"01.06.1", {0x01, 0x06, 0x01}},   // a last pair cut to one digit
      {"00.00.00", {0, 0, 0}},           // never set
  };
  for (const auto& c : cases) {
    CraneIdentTexts texts{"1", "2000", "0", "", c.text, "", ""};
    CraneIdentRecord record;
    std::string error;
    ASSERT_TRUE(CraneIdentFromTexts(texts, &record, &error)) << c.text;
    EXPECT_EQ(record.date, c.bcd) << c.text;
  }
}

// Upper bounds and full widths are accepted: 65535, 255, a 15-character make, and a 40-character
// maker and organisation.
TEST(CraneIdentTest, ExactFieldWidthsAndBoundsAreAccepted) {
  std::string org40;
  for (int i = 0; i < 40; ++i) org40 += "Ж";
  const CraneIdentTexts texts{
      "65535", "0", "255", "123456789012345", "00.00.00", std::string(40, 'x'),
      org40};
  CraneIdentRecord record;
  std::string error;
  ASSERT_TRUE(CraneIdentFromTexts(texts, &record, &error)) << error;
  EXPECT_EQ(record.crane_number, 65535);
  EXPECT_EQ(record.group, 255);
  EXPECT_EQ(record.date, (std::array<std::uint8_t, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace tavlin
