/*
 * Tests for the fault list: ParseFaults turns text into a list of Fault records or a single error,
 * LoadFaultFile reads that text from a path, and FaultSet decides on each Match which faults fire.
 * FaultSet counts every command byte it is asked about, so `nth` and `addr` conditions depend on
 * the order and the arguments of earlier Match calls.
 */
#include "emulator/faults.h"

#include <gtest/gtest.h>

namespace tavlin {
namespace {

TEST(FaultsParserTest, ReadsEveryFaultKindWithCommentsAndBlankLines) {
  // The text mixes a comment line, a blank line, a trailing comment, runs of spaces, a CRLF ending
  // and a last line with no newline. Eleven lines minus the comment and the blank one leave the
  // nine faults checked below.
  FaultParseResult r = ParseFaults(
      "# a unit that fails late\n"
      "\n"
      "refuse cmd=0x2E nth=3 code=0x05\n"
      "silence cmd=0x20   # no answer at all\n"
      "short cmd=0x2A bytes=100\n"
      "garble cmd=0x20\n"
      "kind 12\n"
      "delay cmd=0x28 ms=1500\r\n"
      "hangup cmd=0x28 nth=10\n"
      "corrupt addr=0x1500\n"
      "corrupt addr=16 area=settings cmd=52");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.faults.size(), 9u);
  const Fault& refuse = r.faults[0];
  EXPECT_EQ(refuse.kind, FaultKind::kRefuse);
  EXPECT_EQ(refuse.cmd, 0x2E);
  EXPECT_EQ(refuse.nth, 3);
  EXPECT_EQ(refuse.code, 0x05);
  EXPECT_EQ(r.faults[1].kind, FaultKind::kSilence);
  EXPECT_EQ(r.faults[2].bytes, 100u);
  EXPECT_EQ(r.faults[3].kind, FaultKind::kGarble);
  EXPECT_EQ(r.faults[4].kind_byte, 12);
  // A `kind` line has no `cmd=` yet still gets the handshake byte 0x20.
  EXPECT_EQ(r.faults[4].cmd, 0x20);  // a kind fault acts on the handshake
  EXPECT_EQ(r.faults[5].ms, 1500u);
  EXPECT_EQ(r.faults[6].nth, 10);
  EXPECT_EQ(r.faults[7].addr, 0x1500u);
  EXPECT_EQ(r.faults[8].area, MemoryArea::kSettings);
  // Numbers may be decimal as well as hex: `cmd=52` is 0x34.
  EXPECT_EQ(r.faults[8].cmd, 0x34);
}

TEST(FaultsParserTest, BadLinesGiveARussianErrorNamingTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"explode cmd=0x20",
       "Список неисправностей, строка 1: неизвестная неисправность "
       "«explode»"},
      {"# ok\nrefuse nth=2", "Список неисправностей, строка 2: не указан cmd="},
      {"short cmd=0x2A", "Список неисправностей, строка 1: не указан bytes="},
      {"delay cmd=0x28 ms=soon",
       "Список неисправностей, строка 1: неверное число «soon»"},
      {"refuse cmd=0x120",
       "Список неисправностей, строка 1: значение «0x120» вне допустимых"},
      {"refuse cmd=0x20 colour=red",
       "Список неисправностей, строка 1: неизвестный ключ «colour»"},
      {"kind", "Список неисправностей, строка 1: не указан тип БОИ"},
      {"kind 300", "Список неисправностей, строка 1: неверный тип БОИ «300»"},
      {"corrupt area=flash addr=1",
       "Список неисправностей, строка 1: неизвестная область «flash»"},
      {"corrupt", "Список неисправностей, строка 1: не указан addr="},
      {"silence 0x20",
       "Список неисправностей, строка 1: ожидается ключ=значение, а не "
       "«0x20»"},
  };
  for (const Case& c : cases) {
    FaultParseResult r = ParseFaults(c.text);
    EXPECT_EQ(r.error, c.error) << c.text;
    // A failed parse returns no faults at all, not the ones before the bad line.
    EXPECT_TRUE(r.faults.empty());
  }
}

TEST(FaultsParserTest, MissingFileIsAnError) {
  FaultParseResult r = LoadFaultFile("/nonexistent/faults.txt");
  EXPECT_FALSE(r.ok());
  // Only the path is checked for in the message, not its wording.
  EXPECT_NE(r.error.find("/nonexistent/faults.txt"), std::string::npos);
}

TEST(FaultSetTest, CountsOccurrencesPerCommandByte) {
  FaultSet set(ParseFaults("refuse cmd=0x28 nth=2\nsilence cmd=0x20").faults);
  // First 0x28: count 1, and `nth=2` does not fire yet.
  EXPECT_FALSE(set.Match(0x28).refuse_code);
  EXPECT_TRUE(set.Match(0x20).silence);  // other commands do not count
  // Second 0x28: count 2, so the refusal fires, and only on that occurrence; the third one passes.
  EXPECT_TRUE(set.Match(0x28).refuse_code);
  EXPECT_FALSE(set.Match(0x28).refuse_code);
  // Seen counts every Match for the byte, whether a fault fired or not.
  EXPECT_EQ(set.Seen(0x28), 3);
  EXPECT_TRUE(set.Match(0x20).silence);  // no nth: every time
}

TEST(FaultSetTest, AddressFaultsNeedTheAddressInTheFramesRange) {
  FaultSet set(ParseFaults("refuse cmd=0x28 addr=0x1500\n"
                           "corrupt addr=0x20 area=settings")
                   .faults);
  // The frame covers 0x1480 up to but not including 0x1500, so the address 0x1500 lies outside it.
  EXPECT_FALSE(
      set.Match(0x28, MemoryArea::kProgram, 0x1480, 0x1500).refuse_code);
  EXPECT_TRUE(
      set.Match(0x28, MemoryArea::kProgram, 0x1500, 0x1580).refuse_code);
  // This corrupt fault has no `cmd=` yet fires on 0x34, but only for the area it names: program
  // memory gives nothing.
  EXPECT_TRUE(
      set.Match(0x34, MemoryArea::kProgram, 0, 0x800).corrupt_addrs.empty());
  EXPECT_EQ(set.Match(0x34, MemoryArea::kSettings, 0, 0x800).corrupt_addrs,
            (std::vector<std::uint32_t>{0x20}));
}

}  // namespace
}  // namespace tavlin
