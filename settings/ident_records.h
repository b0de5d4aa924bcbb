// The unit's two identification records on the settings link, and the list
// rows and editor texts the dialog shows them as. Texts are UTF-8 here and
// Windows-1251 in the unit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tavlin {

// ListView_Ks: 15 fixed rows in two groups.
inline constexpr std::size_t kIdentRowCount = 15;
struct IdentRow {
  const char* group;
  const char* caption;
};
extern const std::array<IdentRow, kIdentRowCount> kIdentRows;

enum IdentRowIndex : std::size_t {
  kRowUnitNumber = 0,
  kRowModification = 1,
  kRowProgramVersion = 2,
  kRowGhVersion = 3,
  kRowConfiguration = 4,
  kRowRpVersion = 5,
  kRowUnitMaker = 6,
  kRowCraneTypes = 7,
  kRowMake = 8,
  kRowCraneNumber = 9,
  kRowCraneMaker = 10,
  kRowYear = 11,
  kRowGroup = 12,
  kRowDate = 13,
  kRowOrg = 14,
};

// Integer text as the operator may type it: optional leading spaces and
// sign, then decimal digits, or hex digits after "0x" or "$". Signed 32-bit;
// nullopt for empty text, any other character or overflow.
std::optional<std::int32_t> ParseInteger(const std::string& text);
// "'<text>' is not a valid integer value".
std::string InvalidIntegerMessage(const std::string& text);

// Reply to command 0x14, 98 bytes from the lead byte.
inline constexpr std::size_t kUnitIdentReplyLength = 98;
struct UnitIdentRecord {
  std::string unit_number;           // at 3, 8 bytes, zero-padded
  std::uint8_t modification = 0;     // 11
  std::uint8_t program_version = 0;  // 12
  std::uint8_t gh_version = 0;       // 13
  std::uint8_t configuration = 0;    // 14
  std::uint8_t rp_version = 0;       // 15
  std::string maker;                 // 16, 20 bytes
  std::string crane_types;           // 36, 60 bytes
};
UnitIdentRecord ParseUnitIdent(const std::uint8_t* reply);
// Stores the record's fields at their offsets in a 98-byte reply (head and
// check byte untouched). False with `*error` when a text does not fit.
bool EncodeUnitIdent(const UnitIdentRecord& record, std::uint8_t* reply,
                     std::string* error);

// The crane record: 104 data bytes at offsets 3 to 106 of the reply to 0x16
// and of the request 0x30.
inline constexpr std::size_t kCraneIdentOffset = 3;
inline constexpr std::size_t kCraneIdentSize = 104;
inline constexpr std::size_t kMakeSize = 15;
inline constexpr std::size_t kCraneMakerSize = 40;
inline constexpr std::size_t kOrgSize = 40;
// Where the texts and the date sit in the 104 data bytes.
struct CraneField {
  std::size_t offset;
  std::size_t size;
};
inline constexpr CraneField kCraneMakeField{5, kMakeSize};
inline constexpr CraneField kCraneDateField{20, 3};
inline constexpr CraneField kCraneMakerField{23, kCraneMakerSize};
inline constexpr CraneField kCraneOrgField{63, kOrgSize};
struct CraneIdentRecord {
  std::uint16_t crane_number = 0;
  std::uint16_t year = 0;
  std::uint8_t group = 0;              // loading-mode group (A)
  std::string make;                    // 15 bytes
  std::array<std::uint8_t, 3> date{};  // installation date, BCD day/month/year
  std::string maker;                   // 40 bytes
  std::string organisation;            // 40 bytes
};
// `data`: the 104 bytes of the record.
CraneIdentRecord ParseCraneIdent(const std::uint8_t* data);
// Fills 104 bytes (the spare byte zero). False with `*error` naming the
// field when a text is too long or holds a character Windows-1251 lacks.
bool EncodeCraneIdent(const CraneIdentRecord& record, std::uint8_t* data,
                      std::string* error);

// Bytes as "DD.MM.YY": each byte as two upper-case hex digits.
std::string DateText(const std::array<std::uint8_t, 3>& bytes);
// "DD.MM.YY" to BCD bytes, read as the clock's date (ParseDigitPairs): a
// real date or, when `allow_unset`, "00.00.00".
std::optional<std::array<std::uint8_t, 3>> ParseDateText(
    const std::string& text, bool allow_unset);

// The editor's crane texts.
struct CraneIdentTexts {
  std::string crane_number;  // Edit_NKran
  std::string year;          // Edit_GodIzgKran
  std::string group;         // Edit_GRN
  std::string make;          // Edit_MKran
  std::string date;          // Edit_DataUst
  std::string maker;         // Edit_IzgKran
  std::string organisation;  // Edit_OrgProg
};
// Parses and checks the texts field by field in the editor's order. False
// with the operator's message in `*error` at the first bad field.
bool CraneIdentFromTexts(const CraneIdentTexts& texts, CraneIdentRecord* out,
                         std::string* error);

}  // namespace tavlin
