// The identification records and their Windows-1251 texts on any bytes:
// parsing never reads past a record, a parsed crane record encodes back, and
// every byte but 0x98 survives the way to UTF-8 and back.
#include <array>

#include "fuzz/fuzz_support.h"
#include "settings/cp1251.h"
#include "settings/ident_records.h"
#include "settings/unit_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tavlin;
  const std::string bytes = fuzz::AsString(data, size);
  const std::string utf8 = Cp1251ToUtf8(bytes);
  fuzz::Require(IsValidUtf8(utf8));
  const auto back = Utf8ToCp1251(utf8);
  if (bytes.find('\x98') == std::string::npos) {
    fuzz::Require(back.has_value() && *back == bytes);
  }
  (void)Utf8ToCp1251(bytes);  // the input itself taken as UTF-8

  std::array<std::uint8_t, kUnitIdentReplyLength> unit{};
  std::copy_n(data, std::min(size, unit.size()), unit.begin());
  const UnitIdentRecord ident = ParseUnitIdent(unit.data());
  fuzz::Require(IsValidUtf8(ident.maker) && IsValidUtf8(ident.crane_types));

  std::array<std::uint8_t, kCraneIdentSize> crane{};
  std::copy_n(data, std::min(size, crane.size()), crane.begin());
  const CraneIdentRecord record = ParseCraneIdent(crane.data());
  std::array<std::uint8_t, kCraneIdentSize> encoded{};
  std::string error;
  if (EncodeCraneIdent(record, encoded.data(), &error)) {
    fuzz::Require(ParseCraneIdent(encoded.data()).make == record.make);
  }
  (void)DateText(record.date);

  std::array<std::uint8_t, kClockRecordSize> clock{};
  std::copy_n(data, std::min(size, clock.size()), clock.begin());
  (void)ClockText(ClockFromBytes(clock.data()));
  return 0;
}
