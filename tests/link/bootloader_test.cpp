// The host's side of the bootloader dialogue against the emulated unit.
#include "link/bootloader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "emulator/faults.h"
#include "link/sim_bridge.h"
#include "link/trace_bridge.h"

namespace tavlin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Parses one fault line. A parse error is reported but the test goes on, and at(0) then throws
// std::out_of_range if no fault came back, so the calling test fails instead of using a missing
// fault.
Fault ParseOne(const std::string& line) {
  FaultParseResult parsed = ParseFaults(line);
  EXPECT_TRUE(parsed.ok()) << parsed.error;
  return parsed.faults.at(0);
}

class DialogueTest : public ::testing::Test {
 protected:
  // Each call replaces both the factory and the bridge, so a loop can start every case from a
  // fresh unit. AddFault and Frames need Use to have run first.
  void Use(UnitKind kind) {
    factory_ = std::make_unique<SimBridgeFactory>(kind, clock_);
    bridge_ = factory_->Create();
  }
  void AddFault(const std::string& line) {
    factory_->unit().faults().Add(ParseOne(line));
  }
  // Frames the unit received, as written.
  std::vector<Bytes> Frames() {
    // Copied into a vector so the tests compare plain byte vectors, whatever container the unit
    // keeps.
    const auto& f = factory_->unit().frames();
    return {f.begin(), f.end()};
  }

  // Declared before factory_, which takes it in Use, and passed to OpenBootloaderSession so the
  // reset pause and the read time-outs are counted on the virtual clock.
  VirtualClock clock_;
  std::unique_ptr<SimBridgeFactory> factory_;
  std::unique_ptr<Bridge> bridge_;
};

// Each kind opens a fresh unit, so the latency, the pause and the single frame are checked against
// a unit that has seen nothing else.
TEST_F(DialogueTest, OpeningConfiguresTheBridgeAndHandshakeNamesTheKind) {
  for (UnitKind kind : {kKindF149, kKindF2419}) {
    Use(kind);
    const std::uint64_t start = clock_.NowMs();
    SessionResult r = OpenBootloaderSession(*bridge_, clock_);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.kind, kind);
    EXPECT_EQ(r.received, 4u);
    EXPECT_TRUE(bridge_->IsOpen());
    EXPECT_EQ(bridge_->GetLatencyTimer(), 16);
    EXPECT_EQ(clock_.NowMs() - start, 5u);  // the pause after the reset
    // The only frame written is the handshake request. Its check byte makes the three bytes sum to
    // 0xFF: 0x80 + 0x20 = 0xA0, and 0xFF - 0xA0 = 0x5F.
    EXPECT_EQ(Frames(), (std::vector<Bytes>{{0x80, 0x20, 0x5F}}));
    CloseBootloaderSession(*bridge_);
    EXPECT_FALSE(factory_->AnyOpen());
  }
}

// Each fault hits the handshake command 0x20. received records how many reply bytes came, which
// separates a silent or cut-short unit from one whose four bytes arrived but failed the sum.
TEST_F(DialogueTest, HandshakeFailureClassesByBytesReceived) {
  struct Case {
    const char* fault;
    SessionFailure failure;
    std::size_t received;
  };
  const Case cases[] = {
      {"silence cmd=0x20", SessionFailure::kNoProgrammingMode, 0},
      {"short cmd=0x20 bytes=3", SessionFailure::kNoProgrammingMode, 3},
      {"garble cmd=0x20", SessionFailure::kGarbledAnswer, 4},
      // A refusal 80 7F 00 sums to 0xFF with the missing byte as zero: it
      // must not pass as a handshake naming kind 0.
      {"refuse cmd=0x20 code=0x00", SessionFailure::kNoProgrammingMode, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Use(kKindF149);
    AddFault(c.fault);
    SessionResult r = OpenBootloaderSession(*bridge_, clock_);
    EXPECT_EQ(r.failure, c.failure);
    EXPECT_EQ(r.received, c.received);
    // A handshake failure leaves the bridge open for the caller.
    EXPECT_TRUE(bridge_->IsOpen());
    bridge_->Close();
  }
}

TEST_F(DialogueTest, SilentUnitCostsTheReadTimeOutInVirtualTimeOnly) {
  Use(kKindF2419);
  AddFault("silence cmd=0x20");
  const std::uint64_t start = clock_.NowMs();
  SessionResult r = OpenBootloaderSession(*bridge_, clock_);
  EXPECT_EQ(r.failure, SessionFailure::kNoProgrammingMode);
  // The 5 ms reset pause plus one whole read time-out: the unit never answers, so the handshake
  // read waits kOpenReadTimeoutMs on the virtual clock.
  EXPECT_EQ(clock_.NowMs() - start, 5u + kOpenReadTimeoutMs);
}

TEST_F(DialogueTest, DelayedReplyArrivesWithinTheTimeOut) {
  Use(kKindF149);
  AddFault("delay cmd=0x20 ms=700");
  SessionResult r = OpenBootloaderSession(*bridge_, clock_);
  EXPECT_TRUE(r.ok());
  // 705 is the 5 ms reset pause plus the 700 ms delay. The fixture's clock has not moved before
  // this open, so the absolute value is compared.
  EXPECT_EQ(clock_.NowMs(), 705u);
}

TEST_F(DialogueTest, NoBridgeLeavesNothingOpen) {
  Use(kKindF149);
  // With no bridge present the open fails before anything is written, so no frame reaches the unit
  // and the bridge stays closed.
  factory_->SetPresent(false);
  SessionResult r = OpenBootloaderSession(*bridge_, clock_);
  EXPECT_EQ(r.failure, SessionFailure::kNoBridge);
  EXPECT_EQ(r.open.status, BridgeOpenStatus::kNotFound);
  EXPECT_FALSE(bridge_->IsOpen());
  EXPECT_TRUE(Frames().empty());
}

// The unit takes one holder at a time. A second bridge from the same factory gets kAccessDenied,
// reported as kNoBridge, until the first is closed.
TEST_F(DialogueTest, SecondOpenWhileOneIsHeldIsRefused) {
  Use(kKindF149);
  ASSERT_TRUE(OpenBootloaderSession(*bridge_, clock_).ok());
  auto other = factory_->Create();
  SessionResult r = OpenBootloaderSession(*other, clock_);
  EXPECT_EQ(r.failure, SessionFailure::kNoBridge);
  EXPECT_EQ(r.open.status, BridgeOpenStatus::kAccessDenied);
  bridge_->Close();
  EXPECT_TRUE(OpenBootloaderSession(*other, clock_).ok());
}

TEST_F(DialogueTest, KindCheckAndWorkerTexts) {
  Use(kKindF149);
  // The unit names kind 12 in an otherwise valid handshake, so the session opens and only
  // CheckKind can reject it.
  AddFault("kind 12");
  SessionResult r = OpenBootloaderSession(*bridge_, clock_);
  ASSERT_TRUE(r.ok());
  // CheckKind compares the reported kind with the expected one: the reported 12 fails against
  // kKindF149 and passes against kKindF2419.
  EXPECT_EQ(CheckKind(r.kind, kKindF149), SessionFailure::kWrongKind);
  EXPECT_EQ(CheckKind(r.kind, kKindF2419), SessionFailure::kNone);

  struct Case {
    SessionFailure failure;
    std::optional<std::string> cmd;
    std::optional<std::string> hint;
  };
  // Every failure class shares the same command text and differs only in its hint. kNone yields
  // neither.
  const Case cases[] = {
      {SessionFailure::kNoBridge, "Ошибка подключения...",
       "Ошибка подключения БОИ."},
      {SessionFailure::kGarbledAnswer, "Ошибка подключения...",
       "Сбой контрольной суммы ответа БОИ."},
      {SessionFailure::kNoProgrammingMode, "Ошибка подключения...",
       "Недоступен режим программирования.\nПерезагрузите БОИ!"},
      {SessionFailure::kWrongKind, "Ошибка подключения...",
       "Несоответствие версии загрузчика программе."},
      {SessionFailure::kNone, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    FailureTexts t = WorkerFailureTexts(c.failure);
    EXPECT_EQ(t.cmd, c.cmd);
    EXPECT_EQ(t.hint, c.hint);
  }
}

// Markers at the first and last byte of each area show which addresses a block read covers.
TEST_F(DialogueTest, F149BlockReadsAskForTheRightAddresses) {
  Use(kKindF149);
  auto& program = factory_->unit().program();
  auto& settings = factory_->unit().settings();
  program[0x1000] = 0x11;
  program[0xF9FF] = 0x22;
  settings[0x0000] = 0x33;
  settings[0x07FF] = 0x44;
  ASSERT_TRUE(OpenBootloaderSession(*bridge_, clock_).ok());
  factory_->unit().ClearFrames();

  Bytes block(256, 0xAA);
  ASSERT_EQ(ReadF149ProgramBlock(*bridge_, 0, block.data()), ReadStatus::kOk);
  EXPECT_EQ(block[0], 0x11);
  // Block 233 starts at 0x1000 + 233 * 256 = 0xF900, so its last byte, block[255], is
  // program[0xF9FF].
  ASSERT_EQ(ReadF149ProgramBlock(*bridge_, 233, block.data()), ReadStatus::kOk);
  EXPECT_EQ(block[255], 0x22);
  Bytes sblock(128, 0xAA);
  ASSERT_EQ(ReadF149SettingsBlock(*bridge_, 0, sblock.data()), ReadStatus::kOk);
  EXPECT_EQ(sblock[0], 0x33);
  // Settings blocks are 128 bytes long from 0x0000. Block 15 starts at 15 * 128 = 0x0780 and ends
  // at 0x07FF.
  ASSERT_EQ(ReadF149SettingsBlock(*bridge_, 15, sblock.data()),
            ReadStatus::kOk);
  EXPECT_EQ(sblock[127], 0x44);

  // Each request is 0x80, the command, then the start address and the length as little-endian
  // 16-bit numbers, then the check byte. For block 0 (address 0x1000, length 0x0100): 0x80 + 0x2A
  // + 0x10 + 0x01 = 0xBB, and 0xFF - 0xBB = 0x44.
  EXPECT_EQ(Frames(), (std::vector<Bytes>{
                          {0x80, 0x2A, 0x00, 0x10, 0x00, 0x01, 0x44},
                          {0x80, 0x2A, 0x00, 0xF9, 0x00, 0x01, 0x5B},
                          {0x80, 0x32, 0x00, 0x00, 0x80, 0x00, 0xCD},
                          {0x80, 0x32, 0x80, 0x07, 0x80, 0x00, 0x46},
                      }));
}

TEST_F(DialogueTest, F149RefusedAndShortBlocks) {
  Use(kKindF149);
  for (std::size_t i = 0; i < 256; ++i) {
    // Block 1 covers 0x1100 to 0x11FF. It is filled with 0 to 255 so every byte shows its own
    // offset.
    factory_->unit().program()[0x1100 + i] = static_cast<std::uint8_t>(i);
  }
  // nth counts only the 0x2A requests, so the four faults hit the four block reads in order and
  // leave the handshake alone.
  AddFault("refuse cmd=0x2A nth=1");
  AddFault("silence cmd=0x2A nth=2");
  AddFault("short cmd=0x2A nth=3 bytes=100");
  AddFault("short cmd=0x2A nth=4 bytes=260");  // only the check byte missing
  ASSERT_TRUE(OpenBootloaderSession(*bridge_, clock_).ok());
  bridge_->SetTimeouts(5000, 5000);

  Bytes block(256, 0xAA);
  EXPECT_EQ(ReadF149ProgramBlock(*bridge_, 1, block.data()),
            ReadStatus::kRefused);
  // A refused read leaves the destination untouched.
  EXPECT_EQ(block, Bytes(256, 0xAA));
  EXPECT_EQ(ReadF149ProgramBlock(*bridge_, 1, block.data()),
            ReadStatus::kRefused);  // nothing came: status reads 0x00

  // Status good, 96 data bytes arrived: they are kept, the rest of the
  // destination is not overwritten with zeros.
  EXPECT_EQ(ReadF149ProgramBlock(*bridge_, 1, block.data()),
            ReadStatus::kShort);
  // 100 reply bytes yield 96 data bytes, so four bytes come before the data. That makes the next
  // read's 260 bytes those four plus all 256 data bytes.
  EXPECT_EQ(block[95], 95);
  EXPECT_EQ(block[96], 0xAA);

  // A reply lacking only its check byte still counts as kOk.
  EXPECT_EQ(ReadF149ProgramBlock(*bridge_, 1, block.data()), ReadStatus::kOk);
  EXPECT_EQ(block[255], 255);
}

TEST_F(DialogueTest, F2419ProgramReadStreamsEveryByteInPieces) {
  Use(kKindF2419);
  auto& program = factory_->unit().program();
  for (std::size_t i = 0; i < program.size(); ++i) {
    // The i / 256 term shifts the pattern every 256 bytes, so a piece stored at the wrong offset
    // is unlikely to match.
    program[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  }
  ASSERT_TRUE(OpenBootloaderSession(*bridge_, clock_).ok());
  bridge_->SetTimeouts(12000, 5000);
  FirmwareImage image;
  std::vector<int> pieces;
  EXPECT_EQ(
      ReadF2419Program(*bridge_, image, [&](int k) { pieces.push_back(k); }),
      ReadStatus::kOk);
  // The callback gets 100 calls, the last carrying 99.
  EXPECT_EQ(pieces.size(), 100u);
  EXPECT_EQ(pieces.back(), 99);
  EXPECT_TRUE(std::equal(program.begin(), program.end(), image.data() + 8));
  // The last request is the bare command with no address or length: 0xFF - (0x80 + 0x2A) = 0x55.
  EXPECT_EQ(Frames().back(), (Bytes{0x80, 0x2A, 0x55}));
}

TEST_F(DialogueTest, F2419AreaRefusedAtItsStatusByteReadsNothingMore) {
  // The status pair lands where the area's first bytes go; nothing more is
  // asked for.
  struct Case {
    const char* fault;
    bool settings;
    const char* trace;
    // The image offset where the area starts and the refusal is expected: 8 for the program,
    // 120584 for the settings.
    std::size_t at;
  } cases[] = {
      {"refuse cmd=0x2A", false, "-> 80 2A 55\n<- 80 7F\n", 8},
      {"refuse cmd=0x32", true, "-> 80 32 4D\n<- 80 7F\n", 120584},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Use(kKindF2419);
    AddFault(c.fault);
    std::ostringstream trace;
    TracingBridgeFactory tracing(*factory_, trace);
    auto bridge = tracing.Create();
    ASSERT_TRUE(OpenBootloaderSession(*bridge, clock_).ok());
    // Cleared after the open, so only the read's own exchange is compared.
    trace.str("");
    FirmwareImage image;
    int pieces = 0;
    const ReadStatus status =
        c.settings ? ReadF2419Settings(*bridge, image)
                   : ReadF2419Program(*bridge, image, [&](int) { ++pieces; });
    EXPECT_EQ(status, ReadStatus::kRefused);
    EXPECT_EQ(pieces, 0);
    EXPECT_EQ(trace.str(), c.trace);
    EXPECT_EQ(image[c.at], 0x80);
    EXPECT_EQ(image[c.at + 1], 0x7F);
    bridge->Close();
  }
}

TEST_F(DialogueTest, F2419ShortReadsAreReported) {
  struct Case {
    const char* fault;
    bool settings;
    ReadStatus status;
  };
  // 120578 is the 120576 program bytes between image offsets 8 and 120584 plus the two status
  // bytes, and it already counts as whole. 2050 does the same for the 2048 settings bytes checked
  // below, while 60000 and 1000 fall short.
  const Case cases[] = {
      {"short cmd=0x2A bytes=60000", false, ReadStatus::kShort},
      {"short cmd=0x2A bytes=120578", false, ReadStatus::kOk},
      {"short cmd=0x32 bytes=1000", true, ReadStatus::kShort},
      {"short cmd=0x32 bytes=2050", true, ReadStatus::kOk},
      {"refuse cmd=0x32", true, ReadStatus::kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Use(kKindF2419);
    // The settings are filled with 0x5A so the bytes checked below can only have come from the
    // unit.
    factory_->unit().settings().assign(kSettingsAreaSize, 0x5A);
    AddFault(c.fault);
    ASSERT_TRUE(OpenBootloaderSession(*bridge_, clock_).ok());
    bridge_->SetTimeouts(12000, 5000);
    FirmwareImage image;
    ReadStatus status = c.settings ? ReadF2419Settings(*bridge_, image)
                                   : ReadF2419Program(*bridge_, image, {});
    EXPECT_EQ(status, c.status);
    if (c.settings && status == ReadStatus::kOk) {
      // The first and last byte of the 2048 settings bytes, which start at image offset 120584.
      EXPECT_EQ(image[120584], 0x5A);
      EXPECT_EQ(image[120584 + 2047], 0x5A);
    }
    bridge_->Close();
  }
}

TEST_F(DialogueTest, ClosingCommandSilencesTheUnitUntilTheNextOpen) {
  Use(kKindF149);
  ASSERT_TRUE(OpenBootloaderSession(*bridge_, clock_).ok());
  // After the closing command the unit stops answering the handshake on the same open bridge. Only
  // a fresh open brings it back.
  SendClosingCommand(*bridge_);
  EXPECT_EQ(Handshake(*bridge_).failure, SessionFailure::kNoProgrammingMode);
  bridge_->Close();
  EXPECT_TRUE(OpenBootloaderSession(*bridge_, clock_).ok());
  CloseBootloaderSession(*bridge_);
  // CloseBootloaderSession and bridge_->Close each count as one close, matching the two opens.
  EXPECT_EQ(factory_->opens(), 2);
  EXPECT_EQ(factory_->closes(), 2);
}

TEST(TraceTest, LongFramesAreShortened) {
  Bytes frame(135, 0x00);
  frame[0] = 0x80;
  frame[1] = 0x28;
  // HexLine writes bytes as space-separated hex. Past 16 bytes it stops after the first 16 and
  // appends an ellipsis with the total count, and a zero length gives an empty string.
  EXPECT_EQ(HexLine(frame.data(), 3), "80 28 00");
  EXPECT_EQ(HexLine(frame.data(), frame.size()),
            "80 28 00 00 00 00 00 00 00 00 00 00 00 00 00 00 … (135 байт)");
  EXPECT_EQ(HexLine(frame.data(), 0), "");
}

}  // namespace
}  // namespace tavlin
