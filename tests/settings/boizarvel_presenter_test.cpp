/*
 * Tests BoiZarvelPresenter, the settings dialog's logic, against a simulated running unit reached
 * through an endpoint serial port on a virtual clock. A recording view captures each rendered
 * state, message and repaint. Small port sources stand in for a missing port and for a device that
 * refuses serial settings. Tests press the dialog's handlers in sequence: connect, load, save, set
 * time, the poll timer and the unlock double-click. They then check the outcomes and the dialog
 * state, the frames the unit received (the second byte of each is the command), and what the unit
 * stored. Faults added to the unit silence, refuse, cut short or hang up chosen replies.
 */
#include "settings/boizarvel_presenter.h"

#include <gtest/gtest.h>

#include <functional>

#include "emulator/running_unit.h"
#include "link/frame.h"
#include "settings/endpoint_serial_port.h"

namespace tavlin {
namespace {

// Counts renders, keeps the poll timer's state at each render and the caption of the last one, and
// collects messages. RepaintNow passes the last rendered caption to on_repaint, so a test sees
// what was on screen at that moment.
class RecordingView : public BoiZarvelView {
 public:
  void Render(const BoiZarvelState& state) override {
    ++renders;
    timer_shown.push_back(state.timer_running);
    caption_shown = state.connect_caption;
  }
  void ShowMessage(const std::string& text) override {
    messages.push_back(text);
  }
  void RepaintNow() override {
    if (on_repaint) on_repaint(caption_shown);
  }
  int renders = 0;
  // The poll timer's state at each render, as the window would show it.
  std::vector<bool> timer_shown;
  std::string caption_shown;
  std::vector<std::string> messages;
  std::function<void(const std::string& caption)> on_repaint;
};

// A source whose port search finds nothing.
class NoPortSource : public SerialPortSource {
 public:
  // The port search returns a name that Create cannot serve, since Create yields no port.
  std::string FindPort() override { return "Нет"; }
  std::unique_ptr<SerialPort> Create() override { return nullptr; }
};

// A port that opens but refuses the line settings or the time-outs, as a
// file, a pipe or a device that is no serial port does.
class NoLineSource : public SerialPortSource {
 public:
  // Open always succeeds. SetLine answers with the source's line_ok, and SetTimeouts always fails.
  // A connect therefore stops at the line settings or at the time-outs. Every write is counted in
  // the source, so the test can prove that none happened.
  class Port : public SerialPort {
   public:
    explicit Port(NoLineSource& source) : source_(source) {}
    bool Open(const std::string&) override { return open_ = true; }
    bool SetLine(const SerialLine&) override { return source_.line_ok; }
    bool SetTimeouts(const SerialTimeouts&) override { return false; }
    QueueCounts ClearErrors() override { return {}; }
    void Purge() override {}
    std::size_t Write(const std::uint8_t*, std::size_t count) override {
      source_.written += count;
      return count;
    }
    std::size_t Read(std::uint8_t*, std::size_t) override { return 0; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }

   private:
    NoLineSource& source_;
    bool open_ = false;
  };
  std::string FindPort() override { return "/dev/odd"; }
  std::unique_ptr<SerialPort> Create() override {
    return std::make_unique<Port>(*this);
  }
  bool line_ok = false;
  std::size_t written = 0;
};

// Appends FrameCheckByte computed over all the given bytes, to build the exact frame the unit
// should receive.
std::vector<std::uint8_t> Frame(std::vector<std::uint8_t> bytes) {
  bytes.push_back(FrameCheckByte(bytes.data(), bytes.size()));
  return bytes;
}

// Builds a fault for the given kind and command. nth selects the command's frame as the rig's
// faults list counts them.
Fault MakeFault(FaultKind kind, std::uint8_t cmd, int nth = 0) {
  Fault f;
  f.kind = kind;
  f.cmd = cmd;
  f.nth = nth;
  return f;
}

class PresenterTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so clock_, unit_, ports_, view_ and pc_time_ all exist
  // before presenter_. The time lambda reads pc_time_ at each call, so a test changes the PC time
  // just by assigning to it.
  PresenterTest()
      : ports_(unit_, clock_),
        presenter_(ports_, clock_, view_, [this] { return pc_time_; }) {}

  BoiZarvelState& s() { return presenter_.state(); }
  // The second byte of each received frame, after the 0x80 lead, is the command code.
  std::vector<std::uint8_t> Commands() const {
    std::vector<std::uint8_t> codes;
    for (const auto& f : unit_.frames()) codes.push_back(f[1]);
    return codes;
  }
  void ConnectOk() {
    ASSERT_EQ(presenter_.SButton_ConnectClick(true), LinkOutcome::kOk);
  }

  VirtualClock clock_;
  RunningUnit unit_;
  EndpointPortSource ports_;
  RecordingView view_;
  LocalDateTime pc_time_{2012, 6, 1, 7, 30, 5};
  BoiZarvelPresenter presenter_;
};

// A reply is accepted when all its expected bytes sum to non-zero modulo 256. 0x80 + 0x7F + 0x01
// wraps to 0 and is refused. A lone lead byte followed by zeros sums to 0x80 and is accepted.
TEST(ReplyAcceptedTest, NonZeroSumOfAllExpectedBytes) {
  const std::uint8_t zeros[4] = {};
  const std::uint8_t only_lead[4] = {0x80};
  const std::uint8_t wraps_to_zero[3] = {0x80, 0x7F, 0x01};
  const std::uint8_t good[3] = {0x80, 0x30, 0x4F};
  const std::uint8_t bad_check[3] = {0x80, 0x30, 0x00};
  EXPECT_FALSE(ReplyAccepted(zeros, 4));
  EXPECT_TRUE(ReplyAccepted(only_lead, 4));
  EXPECT_FALSE(ReplyAccepted(wraps_to_zero, 3));
  EXPECT_TRUE(ReplyAccepted(good, 3));
  EXPECT_TRUE(ReplyAccepted(bad_check, 3));  // the check byte is not examined
}

TEST_F(PresenterTest, ConnectReadsBothRecordsAndStartsThePoll) {
  ConnectOk();
  EXPECT_EQ(Commands(), (std::vector<std::uint8_t>{0x04, 0x14, 0x16}));
  // The connect frame sums to 0xFF: 0x80 + 0x04 + 0x7B.
  EXPECT_EQ(unit_.frames()[0], (std::vector<std::uint8_t>{0x80, 0x04, 0x7B}));
  EXPECT_TRUE(s().connect_down);
  EXPECT_EQ(s().connect_caption, "Отключить БОИ Zarvel");
  EXPECT_TRUE(s().timer_running);
  EXPECT_EQ(s().date_time_label, "Нет связи!");  // until the first poll
  const std::array<std::string, kIdentRowCount> expected = {
      "1234567",
      "3",
      "12",
      "5",
      "2",
      "7",
      "ООО Завод",
      "КС-7001, КС-7002",
      "КС-7001",
      "4660",
      "Завод подъёмных машин",
      "2009",
      "5",
      "05.11.09",
      "Сервисный центр №1"};
  EXPECT_EQ(s().list_values, expected);
  EXPECT_EQ(s().n_boi, "1234567");
  EXPECT_EQ(s().n_kran, "4660");
  EXPECT_EQ(s().data_ust, "05.11.09");
  // Two settle pauses of 100 ms and three bounded exchanges.
  EXPECT_GE(clock_.NowMs(), 230u);
  EXPECT_LT(clock_.NowMs(), 600u);
}

TEST_F(PresenterTest, ConnectWithoutPortOrAnswerStaysDisconnected) {
  struct Case {
    const char* what;
    std::optional<Fault> fault;
    bool no_port;
    LinkOutcome outcome;
  } cases[] = {
      {"no port of the unit", std::nullopt, true, LinkOutcome::kNoPort},
      {"unit silent", MakeFault(FaultKind::kSilence, 0x04), false,
       LinkOutcome::kRefused},
      {"reply sums to zero", MakeFault(FaultKind::kRefuse, 0x04), false,
       LinkOutcome::kRefused},
      {"line hung up", MakeFault(FaultKind::kHangUp, 0x04), false,
       LinkOutcome::kRefused},
  };
  // Every case gets its own clock, unit and presenter, so one case's fault cannot reach the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualClock clock;
    RunningUnit unit;
    if (c.fault) unit.faults().Add(*c.fault);
    EndpointPortSource unit_ports(unit, clock);
    NoPortSource no_ports;
    RecordingView view;
    BoiZarvelPresenter presenter(
        c.no_port ? static_cast<SerialPortSource&>(no_ports) : unit_ports,
        clock, view, {});
    // Pre-filled, so the test sees that a failed connect clears the list.
    presenter.state().list_values[3] = "old";
    EXPECT_EQ(presenter.SButton_ConnectClick(true), c.outcome);
    const BoiZarvelState& st = presenter.state();
    EXPECT_FALSE(st.connect_down);
    EXPECT_EQ(st.connect_caption, "Подключить БОИ Zarvel");
    EXPECT_EQ(st.date_time_label, "Нет связи!");
    EXPECT_FALSE(st.timer_running);
    EXPECT_FALSE(presenter.port_open());
    EXPECT_EQ(st.list_values[3], "");
    EXPECT_LT(clock.NowMs(), 400u);
    // After a failed connect, no identification read is ever attempted.
    EXPECT_EQ(unit.FramesWith(0x14), 0);
  }
}

TEST_F(PresenterTest, PortThatRefusesTheLineSettingsGetsNothingWritten) {
  for (bool line_ok : {false, true}) {  // the line, then the time-outs
    SCOPED_TRACE(line_ok);
    VirtualClock clock;
    NoLineSource ports;
    ports.line_ok = line_ok;
    RecordingView view;
    BoiZarvelPresenter presenter(ports, clock, view, {});
    // A port that takes no serial settings reports kNotAPort before a single byte is written.
    EXPECT_EQ(presenter.SButton_ConnectClick(true), LinkOutcome::kNotAPort);
    EXPECT_EQ(ports.written, 0u);
    EXPECT_FALSE(presenter.port_open());
    EXPECT_FALSE(presenter.state().connect_down);
    EXPECT_EQ(presenter.state().date_time_label, "Нет связи!");
  }
}

TEST_F(PresenterTest, RefusedIdentificationRepliesKeepWhatWasShown) {
  // 0x14 refused: connected, link error, nothing filled.
  unit_.faults().Add(MakeFault(FaultKind::kSilence, 0x14, 1));
  EXPECT_EQ(presenter_.SButton_ConnectClick(true), LinkOutcome::kRefused);
  EXPECT_TRUE(s().connect_down);
  EXPECT_TRUE(presenter_.port_open());
  EXPECT_EQ(s().date_time_label, "Ошибка связи!");
  EXPECT_FALSE(s().timer_running);
  EXPECT_EQ(s().list_values[0], "");
  // 0x16 is not attempted once the 0x14 reply is refused.
  EXPECT_EQ(Commands(), (std::vector<std::uint8_t>{0x04, 0x14}));

  // 0x16 refused: the unit record shows, the crane fields keep their texts.
  unit_.faults().Add(MakeFault(FaultKind::kSilence, 0x16, 1));
  // Typed text that a refused 0x16 read must leave in place.
  s().n_kran = "typed";
  EXPECT_EQ(presenter_.SButton_LoadBOIClick(), LinkOutcome::kRefused);
  EXPECT_EQ(s().list_values[0], "1234567");
  EXPECT_EQ(s().n_boi, "1234567");
  EXPECT_EQ(s().n_kran, "typed");
  EXPECT_EQ(s().list_values[9], "");
  EXPECT_FALSE(s().timer_running);

  // A later good read restarts the poll.
  EXPECT_EQ(presenter_.SButton_LoadBOIClick(), LinkOutcome::kOk);
  EXPECT_TRUE(s().timer_running);
  EXPECT_EQ(s().n_kran, "4660");
}

TEST_F(PresenterTest, DisconnectSendsOnceAndClosesThePort) {
  ConnectOk();
  unit_.faults().Add(MakeFault(FaultKind::kSilence, 0x08));  // unheard
  // Disconnect reports kOk even though the unit does not answer. The frame sums to 0xFF: 0x80 +
  // 0x08 + 0x77.
  EXPECT_EQ(presenter_.SButton_ConnectClick(false), LinkOutcome::kOk);
  EXPECT_EQ(unit_.FramesWith(0x08), 1);
  EXPECT_EQ(unit_.frames().back(),
            (std::vector<std::uint8_t>{0x80, 0x08, 0x77}));
  EXPECT_FALSE(presenter_.port_open());
  EXPECT_FALSE(s().timer_running);
  EXPECT_EQ(s().connect_caption, "Подключить БОИ Zarvel");
  EXPECT_EQ(s().date_time_label, "Нет связи!");
  EXPECT_EQ(s().list_values[0], "");
  // Releasing again with no port sends nothing.
  const auto frames = unit_.frames().size();
  EXPECT_EQ(presenter_.SButton_ConnectClick(false), LinkOutcome::kOk);
  EXPECT_EQ(unit_.frames().size(), frames);
}

TEST_F(PresenterTest, HandlersWhileDisconnectedOnlyResetTheButton) {
  using Handler = LinkOutcome (BoiZarvelPresenter::*)();
  // Each handler, called with no port open, returns kNotConnected. It releases the connect button
  // and restores its caption but leaves the label as it was.
  for (Handler handler : {&BoiZarvelPresenter::SButton_LoadBOIClick,
                          &BoiZarvelPresenter::SButton_SaveBOIClick,
                          &BoiZarvelPresenter::Timer_BOIZarvelTimer,
                          &BoiZarvelPresenter::SButton_SetTimeClick}) {
    s().connect_down = true;
    s().connect_caption = "x";
    s().date_time_label = "label";
    EXPECT_EQ((presenter_.*handler)(), LinkOutcome::kNotConnected);
    EXPECT_FALSE(s().connect_down);
    EXPECT_EQ(s().connect_caption, "Подключить БОИ Zarvel");
    EXPECT_EQ(s().date_time_label, "label");
  }
  EXPECT_TRUE(unit_.frames().empty());
  EXPECT_TRUE(view_.messages.empty());
}

TEST_F(PresenterTest, SaveWritesTheCraneRecordAndReadsItBack) {
  ConnectOk();
  s().n_kran = "1234";
  s().god_izg_kran = "$7DB";  // 2011
  s().grn = "6";
  s().org_prog = "Новая организация";
  EXPECT_EQ(presenter_.SButton_SaveBOIClick(), LinkOutcome::kOk);
  // Frame 3 is the crane write, after 0x04, 0x14 and 0x16.
  const auto& written = unit_.frames()[3];
  ASSERT_EQ(written.size(), 108u);
  EXPECT_EQ(written[1], 0x30);
  // 0x68 is 104, the number of bytes between this one and the check byte: 108 − 4.
  EXPECT_EQ(written[2], 0x68);
  EXPECT_EQ(written[3], 0xD2);  // 1234 = 0x04D2, little-endian
  EXPECT_EQ(written[4], 0x04);
  EXPECT_EQ(written[106], 0x00);
  // All 108 bytes, check byte included, sum to 0xFF, the same rule as the short frames.
  EXPECT_EQ(ByteSum(written.data(), written.size()), 0xFF);
  // A successful write is followed by a re-read of both records.
  EXPECT_EQ(Commands(),
            (std::vector<std::uint8_t>{0x04, 0x14, 0x16, 0x30, 0x14, 0x16}));
  const CraneIdentRecord stored = unit_.crane_ident();
  EXPECT_EQ(stored.crane_number, 1234);
  EXPECT_EQ(stored.year, 2011);
  EXPECT_EQ(stored.group, 6);
  EXPECT_EQ(stored.make, "КС-7001");  // disabled fields go back as read
  EXPECT_EQ(stored.date, (std::array<std::uint8_t, 3>{0x05, 0x11, 0x09}));
  EXPECT_EQ(stored.organisation, "Новая организация");
  EXPECT_EQ(s().god_izg_kran, "2011");  // re-read
  EXPECT_EQ(s().list_values[kRowOrg], "Новая организация");
  EXPECT_TRUE(s().timer_running);
}

TEST_F(PresenterTest, InvalidInputStopsTheSaveBeforeAnythingIsSent) {
  ConnectOk();
  struct Case {
    // A pointer to member lets one loop put bad text into a different field for each case.
    std::string BoiZarvelState::*field;
    std::string text;
    std::string message;
  } cases[] = {
      {&BoiZarvelState::n_kran, "70000",
       "Номер крана: допустимы значения от 0 до 65535"},
      {&BoiZarvelState::grn, "A", "'A' is not a valid integer value"},
      {&BoiZarvelState::org_prog, std::string(41, 'o'),
       "Организация-программатор: не более 40 символов"},
      {&BoiZarvelState::data_ust, "31.02.1",
       "Дата установки РП: нужна дата в виде ДД.ММ.ГГ или 00.00.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The record is reloaded before each case, so the previous case's bad text does not carry
    // over.
    ASSERT_EQ(presenter_.SButton_LoadBOIClick(), LinkOutcome::kOk);
    // Preset so the test sees that a refused save leaves the clock label alone.
    s().date_time_label = "14:05:09  28.02.11";
    s().*c.field = c.text;
    const auto frames = unit_.frames().size();
    view_.messages.clear();
    EXPECT_EQ(presenter_.SButton_SaveBOIClick(), LinkOutcome::kInvalidInput);
    EXPECT_EQ(view_.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(unit_.frames().size(), frames);
    EXPECT_FALSE(s().timer_running);
    EXPECT_EQ(s().date_time_label, "14:05:09  28.02.11");
  }
  // 4660 is the number the unit held from the start, so no case stored anything.
  EXPECT_EQ(unit_.crane_ident().crane_number, 4660);
}

TEST_F(PresenterTest, FieldsLeftAsReadGoBackEvenWhenNotValid) {
  CraneIdentRecord crane = unit_.crane_ident();
  crane.date = {0xFF, 0xFF, 0xFF};  // never set in this unit
  ASSERT_TRUE(unit_.SetCraneIdent(crane));
  ConnectOk();
  // Date bytes are shown as two hex digits each, so 0xFF bytes read as "FF.FF.FF" and 0x05 0x11
  // 0x09 as "05.11.09".
  EXPECT_EQ(s().data_ust, "FF.FF.FF");
  s().n_kran = "1";
  EXPECT_EQ(presenter_.SButton_SaveBOIClick(), LinkOutcome::kOk);
  EXPECT_EQ(unit_.crane_ident().crane_number, 1);
  EXPECT_EQ(unit_.crane_ident().date,
            (std::array<std::uint8_t, 3>{0xFF, 0xFF, 0xFF}));
  // A text holding a byte with no character (0x98) goes back unchanged,
  // with the zeros after it.
  auto bytes = unit_.crane_bytes();
  // The make field starts at byte 5 of the crane record and spans 15 bytes.
  const std::uint8_t make[15] = {'K', 0x98, 'S', 0, 'x'};
  std::copy(std::begin(make), std::end(make), bytes.begin() + 5);
  unit_.SetCraneBytes(bytes);
  ASSERT_EQ(presenter_.SButton_LoadBOIClick(), LinkOutcome::kOk);
  s().n_kran = "2";
  EXPECT_EQ(presenter_.SButton_SaveBOIClick(), LinkOutcome::kOk);
  EXPECT_EQ(unit_.crane_ident().crane_number, 2);
  EXPECT_EQ(unit_.crane_bytes()[6], 0x98);
  EXPECT_EQ(unit_.crane_bytes()[9], 0x00);  // 'x' after the zero not kept
  // Changed, the same text must be representable.
  s().m_kran = "K\xEF\xBF\xBDS";
  EXPECT_EQ(presenter_.SButton_SaveBOIClick(), LinkOutcome::kOk);  // as read
  s().m_kran = "K\xEF\xBF\xBDSS";
  EXPECT_EQ(presenter_.SButton_SaveBOIClick(), LinkOutcome::kInvalidInput);

  // A changed date must be a real one; "00.00.00" means not set.
  s().m_kran = "K\xEF\xBF\xBDS";
  // "00.00.00" is accepted and stored as three zero bytes.
  s().data_ust = "00.00.00";
  EXPECT_EQ(presenter_.SButton_SaveBOIClick(), LinkOutcome::kOk);
  EXPECT_EQ(unit_.crane_ident().date, (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST_F(PresenterTest, UnitNumberIsSentOnlyWhenUnlockedCompleteAndDifferent) {
  struct Case {
    const char* what;
    const char* in_unit;
    bool enabled;
    const char* typed;
    bool sent;
  } cases[] = {
      {"locked", "1234567", false, "7654321", false},
      {"unlocked and different", "1234567", true, "7654321", true},
      {"six characters", "1234567", true, "765432", false},
      {"same number", "1234567", true, "1234567", false},
      {"same value with zeros", "12345", true, "0012345", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualClock clock;
    RunningUnit unit;
    UnitIdentRecord ident = unit.unit_ident();
    ident.unit_number = c.in_unit;
    ASSERT_TRUE(unit.SetUnitIdent(ident));
    EndpointPortSource ports(unit, clock);
    RecordingView view;
    BoiZarvelPresenter presenter(ports, clock, view, {});
    ASSERT_EQ(presenter.SButton_ConnectClick(true), LinkOutcome::kOk);
    // The double-click unlocks the unit number field.
    if (c.enabled) presenter.sLabel8DblClick();
    presenter.state().n_boi = c.typed;
    EXPECT_EQ(presenter.SButton_SaveBOIClick(), LinkOutcome::kOk);
    EXPECT_EQ(unit.FramesWith(0x3A), c.sent ? 1 : 0);
    if (c.sent) {
      // 0x08 counts the seven digits plus the 0x00 terminator that follow it.
      std::vector<std::uint8_t> expected = {0x80, 0x3A, 0x08};
      for (const char* p = c.typed; *p; ++p) expected.push_back(*p);
      expected.push_back(0x00);
      // Frame 4 comes after 0x04, 0x14, 0x16 and the 0x30 crane write, so the number goes out
      // after the crane record.
      EXPECT_EQ(unit.frames()[4], Frame(expected));
      EXPECT_EQ(unit.unit_ident().unit_number, c.typed);
      EXPECT_EQ(presenter.state().list_values[0], c.typed);  // read back
    }
  }
}

TEST_F(PresenterTest, RefusedWriteAcknowledgementsStopTheSave) {
  ConnectOk();
  presenter_.sLabel8DblClick();
  s().n_boi = "7654321";
  // The first 0x30 frame gets no reply.
  unit_.faults().Add(MakeFault(FaultKind::kSilence, 0x30, 1));
  EXPECT_EQ(presenter_.SButton_SaveBOIClick(), LinkOutcome::kRefused);
  EXPECT_EQ(s().date_time_label, "Ошибка связи!");
  EXPECT_EQ(unit_.FramesWith(0x3A), 0);  // the number is not sent after it
  EXPECT_EQ(unit_.FramesWith(0x14), 1);  // nothing re-read
  EXPECT_FALSE(s().timer_running);

  unit_.faults().Add(MakeFault(FaultKind::kRefuse, 0x3A, 1));
  s().n_kran = "99";
  EXPECT_EQ(presenter_.SButton_SaveBOIClick(), LinkOutcome::kRefused);
  EXPECT_EQ(unit_.crane_ident().crane_number, 99);  // the record is stored
  EXPECT_EQ(unit_.unit_ident().unit_number, "1234567");
  // The crane record was acknowledged and the number was due, but the number's write was refused.
  EXPECT_TRUE(presenter_.last_save().crane);
  EXPECT_TRUE(presenter_.last_save().unit_number_due);
  EXPECT_FALSE(presenter_.last_save().unit_number);
  EXPECT_EQ(s().date_time_label, "Ошибка связи!");
}

TEST_F(PresenterTest, UnitNumberUnlockAndKeyFilter) {
  EXPECT_FALSE(s().n_boi_enabled);
  // A disabled field rejects every key, digits included.
  EXPECT_FALSE(presenter_.Edit_N_BOIKeyPress(U'5'));  // disabled field
  presenter_.sLabel8DblClick();
  EXPECT_TRUE(s().n_boi_enabled);
  // Only ASCII digits, Enter (13) and Backspace (8) pass. Letters, punctuation, a space, an
  // Arabic-Indic digit and a Cyrillic letter are all dropped.
  struct Key {
    char32_t ch;
    bool kept;
  } keys[] = {{U'0', true},  {U'9', true},  {13, true},
              {8, true},     {U'a', false}, {U'-', false},
              {U' ', false}, {U'٣', false}, {U'Ж', false}};
  for (const auto& k : keys) {
    EXPECT_EQ(presenter_.Edit_N_BOIKeyPress(k.ch), k.kept)
        << static_cast<std::uint32_t>(k.ch);
  }
  presenter_.sLabel8DblClick();
  EXPECT_FALSE(s().n_boi_enabled);
  // Survives a read and a showing of the dialog.
  presenter_.sLabel8DblClick();
  ConnectOk();
  presenter_.FormShow();
  EXPECT_TRUE(s().n_boi_enabled);
}

TEST_F(PresenterTest, ClockPollShowsTheUnitClockAndThePcTime) {
  ConnectOk();
  // The label reads the unit clock as "HH:MM:SS  DD.MM.YY" with two spaces between. The edit
  // fields come from pc_time_, 2012-06-01 07:30:05.
  EXPECT_EQ(presenter_.Timer_BOIZarvelTimer(), LinkOutcome::kOk);
  EXPECT_EQ(s().date_time_label, "14:05:09  28.02.11");
  EXPECT_EQ(s().edit_date, "01.06.12");
  EXPECT_EQ(s().edit_time, "07:30:05");
  EXPECT_TRUE(s().timer_running);
  // One second later the unit's clock has ticked.
  clock_.Advance(1000);
  pc_time_.second = 6;
  EXPECT_EQ(presenter_.Timer_BOIZarvelTimer(), LinkOutcome::kOk);
  EXPECT_EQ(s().date_time_label, "14:05:10  28.02.11");
  EXPECT_EQ(s().edit_time, "07:30:06");

  // Unchecked: the typed fields stay.
  s().pc_time = false;
  s().edit_time = "11:11:11";
  EXPECT_EQ(presenter_.Timer_BOIZarvelTimer(), LinkOutcome::kOk);
  EXPECT_EQ(s().edit_time, "11:11:11");

  // A refused poll stops it and leaves the fields still.
  s().pc_time = true;
  unit_.faults().Add(MakeFault(FaultKind::kSilence, 0x12));
  pc_time_.second = 9;
  EXPECT_EQ(presenter_.Timer_BOIZarvelTimer(), LinkOutcome::kRefused);
  EXPECT_EQ(s().date_time_label, "Ошибка связи!");
  EXPECT_FALSE(s().timer_running);
  EXPECT_EQ(s().edit_time, "11:11:11");
}

TEST_F(PresenterTest, ClockReplyCutShortIsRefusedNotShownAsZeros) {
  ConnectOk();
  EXPECT_EQ(presenter_.Timer_BOIZarvelTimer(), LinkOutcome::kOk);
  // Replies cut to 1 or 9 bytes are refused. Cut to 10, only the check byte is missing, so the
  // full clock reply is 11 bytes.
  for (std::size_t bytes : {1u, 9u}) {
    SCOPED_TRACE(bytes);
    Fault short_reply = MakeFault(FaultKind::kShort, 0x12, 0);
    short_reply.bytes = bytes;
    unit_.faults().Clear();
    unit_.faults().Add(short_reply);
    EXPECT_EQ(presenter_.Timer_BOIZarvelTimer(), LinkOutcome::kRefused);
    EXPECT_EQ(s().date_time_label, "Ошибка связи!");
    EXPECT_FALSE(s().timer_running);
  }
  // Only the check byte missing: the clock came in full.
  Fault no_check = MakeFault(FaultKind::kShort, 0x12, 0);
  no_check.bytes = 10;
  unit_.faults().Clear();
  unit_.faults().Add(no_check);
  EXPECT_EQ(presenter_.Timer_BOIZarvelTimer(), LinkOutcome::kOk);
  // substr(10) skips the eight time characters and the two spaces.
  EXPECT_EQ(s().date_time_label.substr(10), "28.02.11");
}

TEST_F(PresenterTest, CutIdentificationRepliesAreRefusedAndNeverWrittenBack) {
  // The crane record as the unit holds it, to see that nothing changed.
  const CraneIdentRecord before = unit_.crane_ident();
  struct Case {
    std::uint8_t cmd;
    std::size_t bytes;
  } cases[] = {{0x14, 3}, {0x14, 60}, {0x14, 95},
               {0x16, 3}, {0x16, 30}, {0x16, 106}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "cmd " << int(c.cmd) << " bytes " << c.bytes);
    VirtualClock clock;
    RunningUnit unit;
    Fault cut = MakeFault(FaultKind::kShort, c.cmd, 1);
    cut.bytes = c.bytes;
    unit.faults().Add(cut);
    EndpointPortSource ports(unit, clock);
    RecordingView view;
    BoiZarvelPresenter presenter(ports, clock, view, {});
    EXPECT_EQ(presenter.SButton_ConnectClick(true), LinkOutcome::kRefused);
    EXPECT_EQ(presenter.state().date_time_label, "Ошибка связи!");
    EXPECT_FALSE(presenter.state().timer_running);
    // The cut record is not shown: its rows stay empty.
    const std::size_t first_row = c.cmd == 0x14 ? kRowUnitNumber : kRowMake;
    const std::size_t last_row = c.cmd == 0x14 ? kRowCraneTypes : kRowOrg;
    for (std::size_t row = first_row; row <= last_row; ++row) {
      EXPECT_EQ(presenter.state().list_values[row], "") << row;
    }
    EXPECT_EQ(presenter.state().m_kran, "");
    // A save from what the dialog shows now changes only what was typed,
    // never zeros from the cut reply.
    presenter.state().m_kran = "КС-9";
    // The save's outcome is not checked. The test only needs the unit's crane record to stay as it
    // was.
    presenter.SButton_SaveBOIClick();
    const CraneIdentRecord after = unit.crane_ident();
    EXPECT_EQ(after.crane_number, before.crane_number);
    EXPECT_EQ(after.year, before.year);
    EXPECT_EQ(after.date, before.date);
    EXPECT_EQ(after.maker, before.maker);
    EXPECT_EQ(after.organisation, before.organisation);
  }
}

TEST_F(PresenterTest, CutAcknowledgementsKeepTheSumRule) {
  ConnectOk();
  // Each write is answered by the lead byte 0x80 alone, which sums to non-zero and so still counts
  // as accepted.
  for (std::uint8_t cmd : {0x30, 0x38, 0x3A}) {
    Fault only_lead = MakeFault(FaultKind::kShort, cmd);
    only_lead.bytes = 1;
    unit_.faults().Add(only_lead);
  }
  presenter_.sLabel8DblClick();
  s().n_boi = "7654321";
  s().n_kran = "77";
  EXPECT_EQ(presenter_.SButton_SaveBOIClick(), LinkOutcome::kOk);
  EXPECT_EQ(unit_.crane_ident().crane_number, 77);
  EXPECT_EQ(unit_.unit_ident().unit_number, "7654321");
  s().pc_time = false;
  s().edit_time = "07:30:00";
  s().edit_date = "01.06.12";
  EXPECT_EQ(presenter_.SButton_SetTimeClick(), LinkOutcome::kOk);
}

TEST_F(PresenterTest, SaveChecksTheUnitNumberBeforeTheFirstWrite) {
  struct Case {
    const char* what;
    const char* in_unit;
    const char* typed;
    const char* message;
  } cases[] = {
      {"number read empty", "", "7654321", "'' is not a valid integer value"},
      {"number read not a number", "12a4567", "7654321",
       "'12a4567' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualClock clock;
    RunningUnit unit;
    UnitIdentRecord ident = unit.unit_ident();
    ident.unit_number = c.in_unit;
    ASSERT_TRUE(unit.SetUnitIdent(ident));
    EndpointPortSource ports(unit, clock);
    RecordingView view;
    BoiZarvelPresenter presenter(ports, clock, view, {});
    ASSERT_EQ(presenter.SButton_ConnectClick(true), LinkOutcome::kOk);
    presenter.sLabel8DblClick();
    presenter.state().n_boi = c.typed;
    presenter.state().m_kran = "КС-55";
    EXPECT_EQ(presenter.SButton_SaveBOIClick(), LinkOutcome::kInvalidInput);
    EXPECT_EQ(view.messages, (std::vector<std::string>{c.message}));
    EXPECT_EQ(unit.FramesWith(0x30), 0);
    EXPECT_EQ(unit.FramesWith(0x3A), 0);
    EXPECT_EQ(unit.crane_ident().make, "КС-7001");
    EXPECT_FALSE(presenter.last_save().crane);
  }
}

TEST_F(PresenterTest, SetTimeSendsTheTypedClock) {
  ConnectOk();
  s().pc_time = false;
  s().edit_time = "07:30:00";
  s().edit_date = "01.06.12";
  EXPECT_EQ(presenter_.SButton_SetTimeClick(), LinkOutcome::kOk);
  // The typed time "07:30:00" appears as the bytes 0x00, 0x30, 0x07, seconds first.
  EXPECT_EQ(unit_.frames().back(), Frame({0x80, 0x38, 0x00, 0x30, 0x07, 0x01,
                                          0x01, 0x06, 0x12, 0x90}));
  EXPECT_TRUE(s().timer_running);
  EXPECT_EQ(presenter_.Timer_BOIZarvelTimer(), LinkOutcome::kOk);
  // The next poll shows the clock just set.
  EXPECT_EQ(s().date_time_label, "07:30:00  01.06.12");
}

TEST_F(PresenterTest, SetTimeRefusesAnImpossibleClockAndRefusedAcks) {
  ConnectOk();
  // Hours, minutes and seconds all out of range.
  s().edit_time = "25:61:99";
  s().date_time_label = "14:05:09  28.02.11";
  EXPECT_EQ(presenter_.SButton_SetTimeClick(), LinkOutcome::kInvalidInput);
  EXPECT_EQ(view_.messages,
            std::vector<std::string>{"Время: нужно время в виде ЧЧ:ММ:СС "
                                     "(часы 00-23, минуты и секунды 00-59)"});
  EXPECT_EQ(unit_.FramesWith(0x38), 0);
  EXPECT_FALSE(s().timer_running);
  EXPECT_EQ(s().date_time_label, "14:05:09  28.02.11");

  s().edit_time = "12:00:00";
  s().edit_date = "01.01.12";
  unit_.faults().Add(MakeFault(FaultKind::kSilence, 0x38));
  EXPECT_EQ(presenter_.SButton_SetTimeClick(), LinkOutcome::kRefused);
  EXPECT_EQ(s().date_time_label, "Ошибка связи!");
  EXPECT_FALSE(s().timer_running);
}

TEST_F(PresenterTest, EveryExchangeStopsThePollFirstAndRestartsItOnSuccess) {
  ConnectOk();
  struct Case {
    const char* what;
    std::function<LinkOutcome()> handler;
    std::uint8_t silent_cmd;  // 0: the unit answers
    bool restarted;
  } cases[] = {
      {"poll", [&] { return presenter_.Timer_BOIZarvelTimer(); }, 0, true},
      {"read", [&] { return presenter_.SButton_LoadBOIClick(); }, 0, true},
      {"set clock", [&] { return presenter_.SButton_SetTimeClick(); }, 0, true},
      {"refused poll", [&] { return presenter_.Timer_BOIZarvelTimer(); }, 0x12,
       false},
      {"refused read", [&] { return presenter_.SButton_LoadBOIClick(); }, 0x16,
       false},
  };
  for (const auto& c : cases) {
    // Forced on before each case, so a first render showing it off proves the handler stopped it.
    s().timer_running = true;
    s().edit_time = "12:00:00";
    s().edit_date = "01.01.12";
    if (c.silent_cmd) {
      unit_.faults().Add(MakeFault(FaultKind::kSilence, c.silent_cmd));
    }
    view_.timer_shown.clear();
    c.handler();
    // The window stops its timer before anything is sent, so a restart
    // counts a full second from the end of the handler.
    ASSERT_FALSE(view_.timer_shown.empty()) << c.what;
    EXPECT_FALSE(view_.timer_shown.front()) << c.what;
    EXPECT_EQ(view_.timer_shown.back(), c.restarted) << c.what;
  }
}

TEST_F(PresenterTest, ReleasedButtonIsPaintedBeforeThePortWork) {
  std::vector<std::string> painted;
  int disconnects_at_paint = -1;
  // Records the caption painted and how many disconnect frames the unit had by then.
  view_.on_repaint = [&](const std::string& caption) {
    painted.push_back(caption);
    disconnects_at_paint = unit_.FramesWith(0x08);
  };
  ConnectOk();
  EXPECT_TRUE(painted.empty());
  presenter_.SButton_ConnectClick(false);
  EXPECT_EQ(painted, std::vector<std::string>{"Подключить БОИ Zarvel"});
  EXPECT_EQ(disconnects_at_paint, 0);  // painted before the unit is told
  EXPECT_EQ(unit_.FramesWith(0x08), 1);

  // A failed connect paints the reset caption too.
  painted.clear();
  unit_.faults().Add(MakeFault(FaultKind::kSilence, 0x04));
  EXPECT_EQ(presenter_.SButton_ConnectClick(true), LinkOutcome::kRefused);
  EXPECT_EQ(painted, std::vector<std::string>{"Подключить БОИ Zarvel"});
}

TEST_F(PresenterTest, FormShowClearsValuesButKeepsClockFieldsAndLink) {
  ConnectOk();
  s().edit_time = "01:02:03";
  presenter_.FormShow();
  // FormShow empties every row and field but leaves the link, the timer and the clock edit fields
  // as they were.
  for (const auto& v : s().list_values) EXPECT_EQ(v, "");
  EXPECT_EQ(s().n_boi, "");
  EXPECT_EQ(s().org_prog, "");
  EXPECT_EQ(s().date_time_label, "Нет связи!");
  EXPECT_EQ(s().edit_time, "01:02:03");
  EXPECT_TRUE(presenter_.port_open());
  EXPECT_TRUE(s().connect_down);
  EXPECT_TRUE(s().timer_running);
}

TEST_F(PresenterTest, EveryExchangeIsBoundedWhenTheUnitHangsUp) {
  ConnectOk();
  Fault hang = MakeFault(FaultKind::kHangUp, 0x12);
  unit_.faults().Add(hang);
  const std::uint64_t before = clock_.NowMs();
  EXPECT_EQ(presenter_.Timer_BOIZarvelTimer(), LinkOutcome::kRefused);
  EXPECT_EQ(presenter_.SButton_LoadBOIClick(), LinkOutcome::kRefused);
  // Two exchanges against a unit that hangs up finish within 220 ms, 110 ms each.
  EXPECT_LE(clock_.NowMs() - before, 2u * 110u);
}

}  // namespace
}  // namespace tavlin
