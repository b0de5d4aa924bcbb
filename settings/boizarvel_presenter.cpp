#include "settings/boizarvel_presenter.h"

#include <algorithm>
#include <cstring>

#include "link/frame.h"

namespace tavlin {

namespace st = settings_texts;

namespace {

// The unit needs time to answer: every request is followed by this pause
// before its reply is read.
constexpr std::uint32_t kReplyPauseMs = 10;
// Pauses after the line settings and after the time-outs: the bridge's
// driver takes a moment before the line is usable.
constexpr std::uint32_t kSettleMs = 100;

// Number of characters (UTF-8 code points) in `text`.
std::size_t CharCount(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(),
      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

bool ReplyAccepted(const std::uint8_t* reply, std::size_t length) {
  return ByteSum(reply, length) != 0;
}

BoiZarvelPresenter::BoiZarvelPresenter(SerialPortSource& ports, Clock& clock,
                                       BoiZarvelView& view, PcClock pc_clock)
    : ports_(ports),
      clock_(clock),
      view_(view),
      pc_clock_(std::move(pc_clock)) {}

BoiZarvelPresenter::~BoiZarvelPresenter() = default;

void BoiZarvelPresenter::Render() { view_.Render(state_); }

void BoiZarvelPresenter::ClearListValues() {
  for (auto& value : state_.list_values) value.clear();
}

void BoiZarvelPresenter::DropPort() {
  if (port_) port_->Close();
  port_.reset();
}

void BoiZarvelPresenter::FormShow() {
  ClearListValues();
  state_.date_time_label = st::kNoLink;
  for (std::string* edit :
       {&state_.n_boi, &state_.n_kran, &state_.god_izg_kran, &state_.grn,
        &state_.m_kran, &state_.data_ust, &state_.izg_kran, &state_.org_prog}) {
    edit->clear();
  }
  Render();
}

LinkOutcome BoiZarvelPresenter::SButton_ConnectClick(bool now_down) {
  state_.connect_down = now_down;
  ClearListValues();
  if (!now_down) {
    state_.connect_caption = st::kConnect;
    Render();
    view_.RepaintNow();
    state_.timer_running = false;
    Render();
    if (port_) {
      // The unit is told once; no reply is read and the port is closed
      // whether or not it heard.
      std::uint8_t request[kCmdDisconnect.request_length] = {
          kLeadByte, kCmdDisconnect.code, 0};
      SealFrame(request, sizeof request);
      port_->Write(request, sizeof request);
      DropPort();
    }
    state_.date_time_label = st::kNoLink;
    Render();
    return LinkOutcome::kOk;
  }

  DropPort();
  const std::string name = ports_.FindPort();
  const bool no_port = name == st::kNoPort;
  bool answered = false;
  bool not_a_port = false;
  if (!no_port) {
    auto port = ports_.Create();
    // A port that does not open ends like a unit that does not answer. One
    // that opens but refuses the line settings or time-outs is no serial
    // port at all: nothing is written to it.
    if (port && port->Open(name)) {
      port_ = std::move(port);
      not_a_port = !port_->SetLine(SerialLine{});
      if (!not_a_port) {
        clock_.SleepMs(kSettleMs);
        not_a_port = !port_->SetTimeouts(SerialTimeouts{});
      }
      if (!not_a_port) {
        clock_.SleepMs(kSettleMs);
        const QueueCounts counts = port_->ClearErrors();
        if (counts.input != 0 || counts.output != 0) port_->Purge();
        answered = ExchangeWithUnit(kCmdConnect, {});
      }
    }
  }
  if (answered) {
    state_.connect_caption = st::kDisconnect;
    Render();
    return SButton_LoadBOIClick();
  }
  state_.connect_caption = st::kConnect;
  Render();
  view_.RepaintNow();
  state_.timer_running = false;
  Render();
  DropPort();
  state_.date_time_label = st::kNoLink;
  state_.connect_down = false;
  Render();
  if (no_port) return LinkOutcome::kNoPort;
  return not_a_port ? LinkOutcome::kNotAPort : LinkOutcome::kRefused;
}

bool BoiZarvelPresenter::BeginExchange() {
  if (!port_) {
    state_.connect_caption = st::kConnect;
    state_.connect_down = false;
    Render();
    return false;
  }
  // The poll is stopped now, so the restart after success counts its full
  // interval from the end of this handler.
  state_.timer_running = false;
  Render();
  const QueueCounts counts = port_->ClearErrors();
  if (counts.input != 0 || counts.output != 0) port_->Purge();
  return true;
}

bool BoiZarvelPresenter::ExchangeWithUnit(
    const LinkCommand& command, const std::vector<std::uint8_t>& data) {
  if (!port_) return false;
  buffer_.fill(0);
  buffer_[0] = kLeadByte;
  buffer_[1] = command.code;
  // The frame has a fixed length per command; data never runs past it.
  const std::size_t room = command.request_length - 3;
  std::copy_n(data.begin(), std::min(room, data.size()), buffer_.begin() + 2);
  SealFrame(buffer_.data(), command.request_length);
  port_->Write(buffer_.data(), command.request_length);
  clock_.SleepMs(kReplyPauseMs);
  buffer_.fill(0);
  const std::size_t received =
      port_->Read(buffer_.data(), command.reply_length);
  if (received < command.record_end) return false;
  return ReplyAccepted(buffer_.data(), command.reply_length);
}

void BoiZarvelPresenter::Refused() {
  state_.date_time_label = st::kLinkError;
  Render();
}

void BoiZarvelPresenter::FillUnitIdent(const UnitIdentRecord& r) {
  state_.n_boi = r.unit_number;
  auto& v = state_.list_values;
  v[kRowUnitNumber] = r.unit_number;
  v[kRowModification] = std::to_string(r.modification);
  v[kRowProgramVersion] = std::to_string(r.program_version);
  v[kRowGhVersion] = std::to_string(r.gh_version);
  v[kRowConfiguration] = std::to_string(r.configuration);
  v[kRowRpVersion] = std::to_string(r.rp_version);
  v[kRowUnitMaker] = r.maker;
  v[kRowCraneTypes] = r.crane_types;
}

void BoiZarvelPresenter::FillCraneIdent(const std::uint8_t* data) {
  const CraneIdentRecord r = ParseCraneIdent(data);
  crane_read_.emplace();
  std::copy_n(data, kCraneIdentSize, crane_read_->begin());
  auto& v = state_.list_values;
  state_.n_kran = std::to_string(r.crane_number);
  v[kRowCraneNumber] = state_.n_kran;
  state_.god_izg_kran = std::to_string(r.year);
  v[kRowYear] = state_.god_izg_kran;
  state_.grn = std::to_string(r.group);
  v[kRowGroup] = state_.grn;
  state_.m_kran = r.make;
  v[kRowMake] = state_.m_kran;
  state_.data_ust = DateText(r.date);
  v[kRowDate] = state_.data_ust;
  state_.izg_kran = r.maker;
  v[kRowCraneMaker] = state_.izg_kran;
  state_.org_prog = r.organisation;
  v[kRowOrg] = state_.org_prog;
}

LinkOutcome BoiZarvelPresenter::SButton_LoadBOIClick() {
  if (!BeginExchange()) return LinkOutcome::kNotConnected;
  return ReadIdentification();
}

LinkOutcome BoiZarvelPresenter::ReadIdentification() {
  // Until both records have come in full, nothing read earlier stands for
  // what the unit holds now: a save may not send it back as read.
  crane_read_.reset();
  if (!ExchangeWithUnit(kCmdReadUnitIdent, {})) {
    Refused();
    return LinkOutcome::kRefused;
  }
  FillUnitIdent(ParseUnitIdent(buffer_.data()));
  // The crane record follows at once, without a second purge.
  if (!ExchangeWithUnit(kCmdReadCraneIdent, {})) {
    Refused();
    return LinkOutcome::kRefused;
  }
  FillCraneIdent(buffer_.data() + kCraneIdentOffset);
  state_.timer_running = true;
  Render();
  return LinkOutcome::kOk;
}

LinkOutcome BoiZarvelPresenter::SButton_SaveBOIClick() {
  last_save_ = SaveWritten{};
  if (!BeginExchange()) return LinkOutcome::kNotConnected;

  CraneIdentTexts texts{state_.n_kran,  state_.god_izg_kran, state_.grn,
                        state_.m_kran,  state_.data_ust,     state_.izg_kran,
                        state_.org_prog};
  // Fields left as read go back byte for byte (texts up to their zero
  // byte), so a unit whose date was never set, or whose text holds a byte
  // with no character, still takes the fields the operator changed.
  struct AsRead {
    std::string* text;
    CraneField field;
    bool is_text;
    bool kept = false;
  } as_read[] = {{&texts.make, kCraneMakeField, true},
                 {&texts.date, kCraneDateField, false},
                 {&texts.maker, kCraneMakerField, true},
                 {&texts.organisation, kCraneOrgField, true}};
  if (crane_read_) {
    const CraneIdentRecord read = ParseCraneIdent(crane_read_->data());
    const std::string shown[] = {read.make, DateText(read.date), read.maker,
                                 read.organisation};
    for (std::size_t k = 0; k < std::size(as_read); ++k) {
      as_read[k].kept = *as_read[k].text == shown[k];
      if (as_read[k].kept) {
        *as_read[k].text = as_read[k].is_text ? "" : st::kDateDefault;
      }
    }
  }
  CraneIdentRecord record;
  std::string error;
  std::vector<std::uint8_t> data(1 + kCraneIdentSize);
  data[0] = static_cast<std::uint8_t>(kCraneIdentSize);
  if (CraneIdentFromTexts(texts, &record, &error) &&
      EncodeCraneIdent(record, data.data() + 1, &error)) {
    for (const AsRead& f : as_read) {
      if (!f.kept) continue;
      for (std::size_t i = 0; i < f.field.size; ++i) {
        const std::uint8_t b = (*crane_read_)[f.field.offset + i];
        if (f.is_text && b == 0) break;
        data[1 + f.field.offset + i] = b;
      }
    }
  }
  // The unit number goes only when unlocked, complete, and different in
  // value from the number last read (0012345 equals 12345: not sent). It is
  // checked with everything else before the first write: a save either
  // sends all it has to or nothing.
  bool send_number = false;
  if (error.empty() && state_.n_boi_enabled && CharCount(state_.n_boi) == 7) {
    const auto typed = ParseInteger(state_.n_boi);
    const auto read = ParseInteger(state_.list_values[kRowUnitNumber]);
    if (!typed || !read) {
      error = InvalidIntegerMessage(
          !typed ? state_.n_boi : state_.list_values[kRowUnitNumber]);
    } else {
      send_number = *typed != *read;
    }
  }
  if (!error.empty()) {
    Render();
    view_.ShowMessage(error);
    return LinkOutcome::kInvalidInput;
  }
  if (!ExchangeWithUnit(kCmdWriteCraneIdent, data)) {
    Refused();
    return LinkOutcome::kRefused;
  }
  last_save_.crane = true;
  last_save_.unit_number_due = send_number;
  if (send_number) {
    std::vector<std::uint8_t> number(9, 0);
    number[0] = 0x08;
    std::memcpy(number.data() + 1, state_.n_boi.data(), 7);
    if (!ExchangeWithUnit(kCmdWriteUnitNumber, number)) {
      Refused();
      return LinkOutcome::kRefused;
    }
    last_save_.unit_number = true;
  }
  state_.timer_running = true;
  return SButton_LoadBOIClick();
}

void BoiZarvelPresenter::sLabel8DblClick() {
  state_.n_boi_enabled = !state_.n_boi_enabled;
  Render();
}

bool BoiZarvelPresenter::Edit_N_BOIKeyPress(char32_t ch) const {
  if (!state_.n_boi_enabled) return false;
  return (ch >= U'0' && ch <= U'9') || ch == 13 || ch == 8;
}

LinkOutcome BoiZarvelPresenter::Timer_BOIZarvelTimer() {
  if (!BeginExchange()) return LinkOutcome::kNotConnected;
  if (!ExchangeWithUnit(kCmdReadClock, {})) {
    Refused();
    return LinkOutcome::kRefused;
  }
  state_.date_time_label = ClockText(ClockFromBytes(buffer_.data() + 2));
  if (state_.pc_time && pc_clock_) {
    // Two readings of the PC clock, the date first.
    state_.edit_date = PcDateText(pc_clock_());
    state_.edit_time = PcTimeText(pc_clock_());
  }
  state_.timer_running = true;
  Render();
  return LinkOutcome::kOk;
}

LinkOutcome BoiZarvelPresenter::SButton_SetTimeClick() {
  if (!BeginExchange()) return LinkOutcome::kNotConnected;
  UnitClockRecord record;
  std::string error;
  if (!ClockFromTexts(state_.edit_time, state_.edit_date, &record, &error)) {
    Render();
    view_.ShowMessage(error);
    return LinkOutcome::kInvalidInput;
  }
  const auto bytes = ClockToBytes(record);
  if (!ExchangeWithUnit(kCmdSetClock, {bytes.begin(), bytes.end()})) {
    Refused();
    return LinkOutcome::kRefused;
  }
  state_.timer_running = true;
  Render();
  return LinkOutcome::kOk;
}

}  // namespace tavlin
