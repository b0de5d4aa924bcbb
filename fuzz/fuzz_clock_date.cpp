// The typed-text parsers: clock and date, integers, the crane editor's
// texts. Whatever they accept encodes back to the same clock.
#include "fuzz/fuzz_support.h"
#include "settings/ident_records.h"
#include "settings/unit_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tavlin;
  // Lines split the input: the first is the time, the second the date, and the next four fill
  // crane fields, with the remainder as organisation.
  std::string text = fuzz::AsString(data, size);
  const std::string time = fuzz::TakeLine(&text);
  const std::string date = fuzz::TakeLine(&text);
  UnitClockRecord record;
  std::string error;
  // An accepted clock must survive encoding to bytes and back, printing the same text.
  if (ClockFromTexts(time, date, &record, &error)) {
    const auto bytes = ClockToBytes(record);
    const UnitClockRecord again = ClockFromBytes(bytes.data());
    fuzz::Require(ClockText(again) == ClockText(record));
  } else {
    // Every rejection must come with a non-empty error.
    fuzz::Require(!error.empty());
  }
  (void)ParseDigitPairs(time);
  (void)ParseDateText(date, true);
  (void)ParseInteger(time);

  CraneIdentTexts texts;
  texts.crane_number = time;
  texts.year = date;
  texts.group = fuzz::TakeLine(&text);
  texts.make = fuzz::TakeLine(&text);
  texts.date = fuzz::TakeLine(&text);
  texts.maker = fuzz::TakeLine(&text);
  texts.organisation = text;
  CraneIdentRecord crane;
  // Cleared so a leftover clock error cannot satisfy the check below.
  error.clear();
  if (!CraneIdentFromTexts(texts, &crane, &error)) {
    fuzz::Require(!error.empty());
  }
  return 0;
}
