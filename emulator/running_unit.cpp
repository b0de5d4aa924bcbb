/*
 * Emulates the unit's running program byte by byte: Receive cuts incoming bytes into frames whose
 * length is fixed by their command code, and Handle applies any matching fault, carries the
 * command out and queues the reply with a ready time. Available, Take and NextReadyAt hand out
 * queued replies only once their time has come, in queue order. The calendar clock is a BCD base
 * record plus whole seconds elapsed since it was anchored. Anchoring happens on the first received
 * bytes or on a set-clock command.
 */
#include "emulator/running_unit.h"

#include <algorithm>
#include <cstdio>

#include "link/frame.h"
#include "settings/link_commands.h"

namespace tavlin {
namespace {

// Linear search; nullptr for an unknown code, which makes Receive drop that lead byte and resync.
const LinkCommand* FindCommand(std::uint8_t code) {
  for (const auto& c : kLinkCommands) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

// Each nibble is one decimal digit: 0x28 gives 2*10+8 = 28.
int FromBcd(std::uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

int DaysIn(int month, int year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30,
                                    31, 31, 30, 31, 30, 31};
  // A month outside 1..12 counts as 31 days; February has 29 days when the two-digit year divides
  // by 4, so year 11 gives 28.
  if (month < 1 || month > 12) return 31;
  return month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
}

UnitIdentRecord SampleUnit() {
  UnitIdentRecord r;
  r.unit_number = "1234567";
  r.modification = 3;
  r.program_version = 12;
  r.gh_version = 5;
  r.configuration = 2;
  r.rp_version = 7;
  r.maker = "ООО Завод";
  r.crane_types = "КС-7001, КС-7002";
  return r;
}

CraneIdentRecord SampleCrane() {
  CraneIdentRecord r;
  r.crane_number = 4660;
  r.year = 2009;
  r.group = 5;
  r.make = "КС-7001";
  r.date = {0x05, 0x11, 0x09};
  r.maker = "Завод подъёмных машин";
  r.organisation = "Сервисный центр №1";
  return r;
}

}  // namespace

RunningUnit::RunningUnit() {
  // Header of the unit reply; SetUnitIdent encodes into a copy of the whole array, so these bytes
  // carry over.
  unit_reply_[0] = kLeadByte;
  unit_reply_[1] = 0x14;
  unit_reply_[2] = static_cast<std::uint8_t>(kUnitIdentReplyLength - 4);
  SetUnitIdent(SampleUnit());
  SetCraneIdent(SampleCrane());
  UnitClockRecord clock;  // 14:05:09 28.02.11
  clock.seconds = 0x09;
  clock.minutes = 0x05;
  clock.hours = 0x14;
  clock.day = 0x28;
  clock.month = 0x02;
  clock.year = 0x11;
  // clock_anchored_ is still false, so ClockAt returns this record unchanged until Receive anchors
  // it.
  clock_base_ = clock;  // ticks from the first frame the unit receives
}

UnitIdentRecord RunningUnit::unit_ident() const {
  return ParseUnitIdent(unit_reply_.data());
}

bool RunningUnit::SetUnitIdent(const UnitIdentRecord& record) {
  // Encoding into a copy leaves unit_reply_ untouched when the record is refused.
  auto reply = unit_reply_;
  if (!EncodeUnitIdent(record, reply.data(), nullptr)) return false;
  unit_reply_ = reply;
  return true;
}

CraneIdentRecord RunningUnit::crane_ident() const {
  return ParseCraneIdent(crane_.data());
}

bool RunningUnit::SetCraneIdent(const CraneIdentRecord& record) {
  return EncodeCraneIdent(record, crane_.data(), nullptr);
}

UnitClockRecord RunningUnit::ClockAt(std::uint64_t now_ms) const {
  // Whole seconds since anchoring; zero before anchoring or when now_ms is not after the anchor
  // time.
  const std::uint64_t elapsed = clock_anchored_ && now_ms > clock_set_ms_
                                    ? (now_ms - clock_set_ms_) / 1000
                                    : 0;
  if (elapsed == 0) return clock_base_;
  const UnitClockRecord& b = clock_base_;
  // Example: base 14:05:09 28.02.11 plus 86400 s gives 50709+86400 = 137109 s, so one day carries
  // and 50709 s remain; day 29 exceeds 28, so the result is 14:05:09 01.03.11.
  std::uint64_t seconds = FromBcd(b.seconds) + 60ull * FromBcd(b.minutes) +
                          3600ull * FromBcd(b.hours) + elapsed;
  std::uint64_t days = seconds / 86400;
  seconds %= 86400;
  int day = FromBcd(b.day), month = FromBcd(b.month), year = FromBcd(b.year);
  // Days advance one at a time through month lengths; year 99 wraps to 0.
  for (; days > 0; --days) {
    if (++day > DaysIn(month, year)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        year = (year + 1) % 100;
      }
    }
  }
  // Starting from the base keeps any other fields of the record as they were.
  UnitClockRecord r = b;
  r.hours = ToBcd(static_cast<int>(seconds / 3600));
  r.minutes = ToBcd(static_cast<int>(seconds / 60 % 60));
  r.seconds = ToBcd(static_cast<int>(seconds % 60));
  r.day = ToBcd(day);
  r.month = ToBcd(month);
  r.year = ToBcd(year);
  return r;
}

void RunningUnit::SetClock(const UnitClockRecord& record,
                           std::uint64_t now_ms) {
  clock_base_ = record;
  clock_set_ms_ = now_ms;
  clock_anchored_ = true;
}

// Counts only the kept frames, so the result is at most kMaxFramesKept.
int RunningUnit::FramesWith(std::uint8_t cmd) const {
  return static_cast<int>(std::count_if(
      frames_.begin(), frames_.end(),
      [cmd](const auto& f) { return f.size() > 1 && f[1] == cmd; }));
}

void RunningUnit::Receive(const std::uint8_t* data, std::size_t count,
                          std::uint64_t now_ms) {
  // After a hang-up every incoming byte is dropped.
  if (hung_up_) return;
  // The sample clock starts when the unit first hears from the host, so it
  // reads the same on a virtual clock and on the real one.
  if (!clock_anchored_) SetClock(clock_base_, now_ms);
  rx_.insert(rx_.end(), data, data + count);
  // Frames have no length field: the command byte fixes the length. Bytes
  // that cannot start a known frame are skipped to find the next lead byte.
  while (!rx_.empty()) {
    if (rx_[0] != kLeadByte) {
      rx_.erase(rx_.begin());
      continue;
    }
    // An incomplete frame stays in rx_ until later bytes complete it.
    if (rx_.size() < 2) return;
    const LinkCommand* command = FindCommand(rx_[1]);
    if (!command) {
      rx_.erase(rx_.begin());
      continue;
    }
    if (rx_.size() < command->request_length) return;
    std::vector<std::uint8_t> frame(rx_.begin(),
                                    rx_.begin() + command->request_length);
    rx_.erase(rx_.begin(), rx_.begin() + command->request_length);
    Handle(frame, now_ms);
  }
}

void RunningUnit::Handle(const std::vector<std::uint8_t>& frame,
                         std::uint64_t now_ms) {
  // A frame is recorded and logged before its check byte is tested.
  frames_.push_back(frame);
  // Frames of this link are at most 108 bytes, so a count bounds the bytes.
  if (frames_.size() > kMaxFramesKept) frames_.pop_front();
  if (log_) {
    for (std::uint8_t b : frame) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X ", b);
      *log_ << hex;
    }
    *log_ << '\n' << std::flush;
  }
  // A frame whose check byte is wrong is not a request: no reply.
  if (ByteSum(frame.data(), frame.size()) != 0xFF) return;
  const std::uint8_t cmd = frame[1];
  // Receive only passes frames whose command FindCommand knows, so this lookup finds one.
  const LinkCommand& command = *FindCommand(cmd);
  const FaultEffects fx = faults_.Match(cmd);
  if (fx.hangup) {
    hung_up_ = true;
    // A hang-up also discards replies that are queued but not yet taken.
    pending_.clear();
    return;
  }
  if (fx.silence) return;
  // Example: latency 2 ms and no fault delay at now 1000 gives a reply ready at 1002.
  const std::uint64_t ready_at = now_ms + latency_ms_ + fx.delay_ms;
  if (fx.refuse_code) {
    // A command that has no reply gets no refusal either.
    if (command.reply_length == 0) return;
    std::vector<std::uint8_t> reply(command.reply_length, 0);
    reply[0] = kLeadByte;
    if (reply.size() > 2) {
      reply[1] = 0x7F;
      reply[2] = *fx.refuse_code;
    }
    // Subtracting the current sum from the last byte makes all bytes sum to zero modulo 256; the
    // command itself is not carried out.
    reply.back() = static_cast<std::uint8_t>(
        reply.back() - ByteSum(reply.data(), reply.size()));
    Reply(std::move(reply), ready_at);
    return;
  }

  std::vector<std::uint8_t> reply(command.reply_length, 0);
  if (!reply.empty()) {
    reply[0] = kLeadByte;
    reply[1] = cmd;
  }
  switch (cmd) {
    case 0x04:
      connected_ = true;
      reply[2] = 0x01;
      break;
    case 0x08:
      connected_ = false;
      break;
    case 0x12: {
      const auto bytes = ClockToBytes(ClockAt(now_ms));
      std::copy(bytes.begin(), bytes.end(), reply.begin() + 2);
      break;
    }
    case 0x14:
      std::copy(unit_reply_.begin(), unit_reply_.end(), reply.begin());
      break;
    case 0x16:
      reply[2] = static_cast<std::uint8_t>(kCraneIdentSize);
      std::copy(crane_.begin(), crane_.end(),
                reply.begin() + kCraneIdentOffset);
      break;
    case 0x30:
      // The length byte must count the record; the spare byte is kept zero.
      if (frame[2] != kCraneIdentSize) return;
      std::copy(frame.begin() + 3, frame.begin() + 3 + kCraneIdentSize,
                crane_.begin());
      crane_.back() = 0;
      break;
    case 0x38:
      SetClock(ClockFromBytes(frame.data() + 2), now_ms);
      break;
    case 0x3A:
      // Only an 8-byte payload is accepted; it overwrites the reply bytes after the 3-byte header.
      if (frame[2] != 0x08) return;
      std::copy(frame.begin() + 3, frame.begin() + 11, unit_reply_.begin() + 3);
      break;
  }
  if (reply.empty()) return;
  // Sealed before faults apply, so garble and short act on a correct frame.
  SealFrame(reply.data(), reply.size());
  // Flipping every bit of the check byte breaks the 0xFF sum.
  if (fx.garble) reply.back() ^= 0xFF;
  // Short only cuts when the given count is less than the reply length.
  if (fx.short_bytes && *fx.short_bytes < reply.size()) {
    reply.resize(*fx.short_bytes);
  }
  Reply(std::move(reply), ready_at);
}

void RunningUnit::Reply(std::vector<std::uint8_t> bytes,
                        std::uint64_t ready_at) {
  if (bytes.empty()) return;
  // Replies leave in order: one never overtakes an earlier, later one.
  if (!pending_.empty())
    ready_at = std::max(ready_at, pending_.back().ready_at);
  pending_.push_back({ready_at, std::move(bytes)});
}

std::size_t RunningUnit::Available(std::uint64_t now_ms) const {
  std::size_t n = 0;
  for (const auto& p : pending_) {
    // Ready times never decrease along the queue, so the first reply that is not ready ends the
    // count.
    if (p.ready_at > now_ms) break;
    n += p.bytes.size();
  }
  // A hung-up unit reports nothing, even with replies still queued.
  return hung_up_ ? 0 : n;
}

std::size_t RunningUnit::Take(std::uint8_t* out, std::size_t max,
                              std::uint64_t now_ms) {
  std::size_t taken = 0;
  while (!hung_up_ && taken < max && !pending_.empty() &&
         pending_.front().ready_at <= now_ms) {
    auto& bytes = pending_.front().bytes;
    const std::size_t n = std::min(max - taken, bytes.size());
    std::copy_n(bytes.begin(), n, out + taken);
    // A partial take leaves the rest at the front for the next call.
    bytes.erase(bytes.begin(), bytes.begin() + n);
    taken += n;
    if (bytes.empty()) pending_.pop_front();
  }
  return taken;
}

std::uint64_t RunningUnit::NextReadyAt() const {
  // kNever when nothing is queued or the unit has hung up.
  return pending_.empty() || hung_up_ ? kNever : pending_.front().ready_at;
}

void RunningUnit::DropPending() { pending_.clear(); }

std::unique_ptr<UnitEndpoint> MakeRunningUnit(const RunningUnitOptions& options,
                                              std::string* error) {
  auto unit = std::make_unique<RunningUnit>();
  // A fault list is loaded only when a path is given; a parse error comes back through `error`
  // with no unit.
  if (!options.faults_file.empty()) {
    FaultParseResult parsed = LoadFaultFile(options.faults_file);
    if (!parsed.ok()) {
      if (error) *error = parsed.error;
      return nullptr;
    }
    unit->faults() = FaultSet(std::move(parsed.faults));
  }
  if (!options.log_file.empty()) {
    // The frame log is opened for writing; if it cannot be opened, MakeRunningUnit returns nullptr
    // and sets `error`.
    auto log = std::make_unique<std::ofstream>(options.log_file);
    if (!*log) {
      if (error)
        *error = "Не удаётся открыть журнал кадров: " + options.log_file;
      return nullptr;
    }
    unit->set_log(std::move(log));
  }
  return unit;
}

}  // namespace tavlin
