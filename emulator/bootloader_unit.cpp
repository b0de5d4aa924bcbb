/*
 * Emulates the bootloader of an F149 or F2419 unit at the byte level. Receive gathers incoming
 * bytes, cuts them into frames by the lead byte and a per-kind length table, and passes each frame
 * to HandleFrame. HandleFrame logs the frame, applies any injected faults, checks the frame's
 * check byte and runs Execute against the program and settings memories. Each reply is queued with
 * a ready time, and the caller drains replies by clock through Available, Take and NextReadyAt.
 * Once a Close frame arrives, nothing is heard until Reenter, and a hang-up silences the unit for
 * good.
 */
#include "emulator/bootloader_unit.h"

#include <algorithm>
#include <cstring>

#include "link/frame.h"

namespace tavlin {
namespace {

// The unit's own command table, written from the unit's side and kept apart
// from the tool's frame builders on purpose: a wrong code or length on
// either side shows up as a refused frame in the tests instead of passing
// unnoticed through a shared constant.
constexpr std::uint8_t kHandshake = 0x20;
constexpr std::uint8_t kClose = 0x22;
constexpr std::uint8_t kEraseAll = 0x24;  // F2419
constexpr std::uint8_t kCheckErased = 0x26;
constexpr std::uint8_t kWriteProgram = 0x28;
constexpr std::uint8_t kReadProgram = 0x2A;
constexpr std::uint8_t kEraseSegment = 0x2E;  // F149
constexpr std::uint8_t kReadSettings = 0x32;
constexpr std::uint8_t kWriteSettings = 0x34;

struct CommandLength {
  std::uint8_t command;
  std::size_t length;
};

// Each length counts lead, command, fields and check byte. A write frame is 6 bytes of lead,
// command, address and count, then 128 data bytes and 1 check byte, which gives 135. The settings
// frame is 6 + 121 + 1 = 128, and a read frame is 6 + 1 = 7.
constexpr CommandLength kF149Commands[] = {
    {kHandshake, 3},      {kClose, 3},           {kReadProgram, 7},
    {kReadSettings, 7},   {kEraseSegment, 5},    {kCheckErased, 7},
    {kWriteProgram, 135}, {kWriteSettings, 128},
};
// F2419 frames carry no address: each one covers its whole area. A write is lead, command, the
// full area and a check byte, so it is 3 plus the area size.
constexpr CommandLength kF2419Commands[] = {
    {kHandshake, 3},
    {kClose, 3},
    {kReadProgram, 3},
    {kReadSettings, 3},
    {kEraseAll, 3},
    {kCheckErased, 3},
    {kWriteProgram, 3 + kF2419ProgramSize},
    {kWriteSettings, 3 + kSettingsAreaSize},
};

// The F149 program memory spans the full 16-bit address space, so frame addresses index it
// directly. The writable program area is 0x1000 up to 0xFA00.
constexpr std::size_t kF149MemorySize = 0x10000;
constexpr std::uint32_t kF149ProgramBegin = 0x1000;
constexpr std::uint32_t kF149ProgramEnd = 0xFA00;
constexpr std::size_t kF149WriteBlock = 128;
constexpr std::size_t kF149SettingsBlock = 121;
constexpr std::size_t kF149DataOffset = 6;  // after 80 cmd aL aH nL nH

// Flash segments of the F149 program area: start and size.
struct Segment {
  std::uint32_t begin;
  std::uint32_t size;
};
// The segments are two of 0x80 bytes, one of 0x100 and then 0x200-byte segments from 0x1200. The
// last of these is 0xF800..0xFA00, for 116 + 3 = 119 segments in all.
std::vector<Segment> F149Segments() {
  std::vector<Segment> segments{
      {0x1000, 0x80}, {0x1080, 0x80}, {0x1100, 0x100}};
  for (std::uint32_t a = 0x1200; a < kF149ProgramEnd; a += 0x200) {
    segments.push_back({a, 0x200});
  }
  return segments;
}
// The table is built once, on first use, and then shared by every unit.
const std::vector<Segment>& SegmentTable() {
  static const std::vector<Segment> table = F149Segments();
  return table;
}
// The search is linear. It returns null outside the program area, for example at 0x0FFF or 0xFA00,
// and callers treat that as a bad address.
const Segment* SegmentAt(std::uint32_t address) {
  for (const Segment& s : SegmentTable()) {
    if (address >= s.begin && address < s.begin + s.size) return &s;
  }
  return nullptr;
}

}  // namespace

// This plain status reply is three bytes and is not sealed with a check byte.
std::vector<std::uint8_t> CommandReplyBytes(std::uint8_t status,
                                            std::uint8_t code) {
  return {kLeadByte, status, code};
}

// Both memories start erased (0xFF), so a check-erased command succeeds on a new unit.
BootloaderUnit::BootloaderUnit(UnitKind kind)
    : kind_(kind),
      f2419_(kind == kKindF2419),
      program_(f2419_ ? kF2419ProgramSize : kF149MemorySize, 0xFF),
      settings_(kSettingsAreaSize, 0xFF) {}

// The image holds a header, then the program area, then settings. The pointer moves past the
// program area even when the program is not loaded, so settings always come from their own offset.
void BootloaderUnit::LoadImage(const FirmwareImage& image, bool program,
                               bool settings) {
  const std::uint8_t* area = image.data() + kHeaderSize;
  const std::size_t size = f2419_ ? kF2419ProgramSize : kF149ProgramSize;
  if (program) {
    std::copy(area, area + size,
              program_.begin() + (f2419_ ? 0 : kF149ProgramBegin));
  }
  area += size;
  if (settings) std::copy(area, area + kSettingsAreaSize, settings_.begin());
}

// For the F149 only the writable slice 0x1000..0xFA00 is returned, not the whole 64 KiB.
std::vector<std::uint8_t> BootloaderUnit::ProgramArea() const {
  if (f2419_) return program_;
  return {program_.begin() + kF149ProgramBegin,
          program_.begin() + kF149ProgramEnd};
}

// This reopens the unit after Close and drops any partial input. It leaves hung_up_ and the queued
// replies untouched.
void BootloaderUnit::Reenter() {
  closed_ = false;
  input_.clear();
  input_start_ = 0;
}

// A result of 0 means the command is unknown for this kind, and Receive then skips the lead byte.
std::size_t BootloaderUnit::FrameLength(std::uint8_t command) const {
  auto find = [command](const auto& table) -> std::size_t {
    for (const CommandLength& c : table) {
      if (c.command == command) return c.length;
    }
    return 0;
  };
  return f2419_ ? find(kF2419Commands) : find(kF149Commands);
}

// This works out the area and address span a frame touches, which fault rules are matched against.
// Frames shorter than 5 bytes, such as handshake and close, keep the default Range.
BootloaderUnit::Range BootloaderUnit::RangeOf(
    const std::vector<std::uint8_t>& frame) const {
  const std::uint8_t command = frame[1];
  Range r;
  if (f2419_) {
    const bool program = command == kEraseAll || command == kCheckErased ||
                         command == kWriteProgram || command == kReadProgram;
    const bool settings = command == kWriteSettings || command == kReadSettings;
    if (program) r.end = kF2419ProgramSize;
    if (settings) {
      r.area = MemoryArea::kSettings;
      r.end = kSettingsAreaSize;
    }
    return r;
  }
  if (frame.size() < 5) return r;
  r.begin = GetLe16(frame.data() + 2);
  switch (command) {
    case kReadProgram:
    case kCheckErased:
      r.end = r.begin + GetLe16(frame.data() + 4);
      break;
    case kReadSettings:
      r.area = MemoryArea::kSettings;
      r.end = r.begin + GetLe16(frame.data() + 4);
      break;
    // An erase is widened to its whole segment, so an address of 0x1234 gives 0x1200..0x1400. An
    // address outside every segment gives a one-byte span.
    case kEraseSegment:
      if (const Segment* s = SegmentAt(r.begin)) {
        r.begin = s->begin;
        r.end = s->begin + s->size;
      } else {
        r.end = r.begin + 1;
      }
      break;
    case kWriteProgram:
      r.end = r.begin + kF149WriteBlock;
      break;
    case kWriteSettings:
      r.area = MemoryArea::kSettings;
      r.end = r.begin + kF149SettingsBlock;
      break;
    default:
      r.begin = 0;
  }
  return r;
}

// Bytes are dropped entirely while the unit is hung up or closed.
void BootloaderUnit::Receive(const std::uint8_t* data, std::size_t count,
                             std::uint64_t now_ms) {
  if (hung_up_) return;
  if (closed_) return;  // after the closing command nothing is heard
  input_.insert(input_.end(), data, data + count);
  while (input_start_ < input_.size() && !closed_ && !hung_up_) {
    // Bytes before a lead byte are noise and are skipped one at a time.
    if (input_[input_start_] != kLeadByte) {
      ++input_start_;
      continue;
    }
    // Two bytes are needed before the command, and so the frame length, is known. An incomplete
    // frame waits for the next Receive.
    if (input_.size() - input_start_ < 2) break;
    const std::size_t length = FrameLength(input_[input_start_ + 1]);
    if (length == 0) {  // unknown command: look for the next lead byte
      ++input_start_;
      continue;
    }
    if (input_.size() - input_start_ < length) break;
    std::vector<std::uint8_t> frame(
        input_.begin() + static_cast<std::ptrdiff_t>(input_start_),
        input_.begin() + static_cast<std::ptrdiff_t>(input_start_ + length));
    input_start_ += length;
    HandleFrame(frame, now_ms);
  }
  // If Close arrives mid-buffer, the bytes after it are discarded. Otherwise the consumed prefix
  // is erased only once it is more than half the buffer. For example, with start 60 in 100 bytes
  // it is erased, which keeps compaction cost amortised.
  if (closed_ || input_start_ >= input_.size()) {
    input_.clear();
    input_start_ = 0;
  } else if (input_start_ > 0 && input_start_ * 2 > input_.size()) {
    input_.erase(input_.begin(),
                 input_.begin() + static_cast<std::ptrdiff_t>(input_start_));
    input_start_ = 0;
  }
}

// The frame log always keeps at least the newest frame, even when that one frame alone exceeds the
// byte limit.
void BootloaderUnit::HandleFrame(const std::vector<std::uint8_t>& frame,
                                 std::uint64_t now_ms) {
  if (observer_) observer_(frame);
  frames_.push_back(frame);
  frame_bytes_ += frame.size();
  while (frames_.size() > 1 && (frames_.size() > kMaxFramesKept ||
                                frame_bytes_ > kMaxFrameBytesKept)) {
    frame_bytes_ -= frames_.front().size();
    frames_.pop_front();
  }

  const std::uint8_t command = frame[1];
  const Range range = RangeOf(frame);
  const FaultEffects effects =
      faults_.Match(command, range.area, range.begin, range.end);
  // A hang-up also discards replies already queued, so the caller sees nothing more.
  if (effects.hangup) {
    hung_up_ = true;
    replies_.clear();
    return;
  }
  if (effects.silence) return;

  std::vector<std::uint8_t> reply;
  // A bad check byte is refused before injected refusals or execution. Garbling, truncation and
  // delay still apply to that refusal.
  if (FrameCheckByte(frame.data(), frame.size()) != 0) {
    reply = CommandReplyBytes(kRefusedStatus, kCodeBadCheck);
  } else if (effects.refuse_code) {
    reply = CommandReplyBytes(kRefusedStatus, *effects.refuse_code);
  } else {
    reply = Execute(frame, effects);
  }
  if (reply.empty()) return;
  if (effects.garble) reply.back() ^= 0xFF;
  // Truncation applies only when it actually shortens the reply.
  if (effects.short_bytes && *effects.short_bytes < reply.size()) {
    reply.resize(*effects.short_bytes);
  }
  Queue(std::move(reply), now_ms + effects.delay_ms);
}

// This carries out a well-formed frame and returns its reply. An empty reply means no answer at
// all, as after Close or an unknown command.
std::vector<std::uint8_t> BootloaderUnit::Execute(
    const std::vector<std::uint8_t>& frame, const FaultEffects& effects) {
  const std::uint8_t command = frame[1];
  // A success reply echoes the command as its status with code 0.
  auto ok = [command] { return CommandReplyBytes(command, 0x00); };
  auto refuse = [](std::uint8_t code) {
    return CommandReplyBytes(kRefusedStatus, code);
  };
  auto erased = [](const std::vector<std::uint8_t>& m, std::size_t b,
                   std::size_t e) {
    return std::all_of(m.begin() + static_cast<std::ptrdiff_t>(b),
                       m.begin() + static_cast<std::ptrdiff_t>(e),
                       [](std::uint8_t v) { return v == 0xFF; });
  };

  if (command == kHandshake) {
    std::vector<std::uint8_t> reply{kLeadByte, command,
                                    effects.kind_byte.value_or(kind_), 0};
    SealFrame(reply.data(), reply.size());
    return reply;
  }
  if (command == kClose) {
    closed_ = true;
    return {};
  }

  if (f2419_) {
    switch (command) {
      case kReadProgram:
        return ReadReply(command, program_, 0, program_.size(), nullptr, 0);
      case kReadSettings:
        return ReadReply(command, settings_, 0, settings_.size(), nullptr, 0);
      case kEraseAll:
        std::fill(program_.begin(), program_.end(), 0xFF);
        return ok();
      case kCheckErased:
        return erased(program_, 0, program_.size()) ? ok()
                                                    : refuse(kCodeNotErased);
      case kWriteProgram:
        Write(program_, 0, frame.data() + 2, kF2419ProgramSize, true,
              effects.corrupt_addrs);
        return ok();
      case kWriteSettings:
        Write(settings_, 0, frame.data() + 2, kSettingsAreaSize, false,
              effects.corrupt_addrs);
        return ok();
    }
    return {};
  }

  // F149 frames carry a little-endian address at bytes 2..3 and a count at bytes 4..5.
  const std::uint32_t address = GetLe16(frame.data() + 2);
  switch (command) {
    case kReadProgram:
    case kReadSettings: {
      const std::size_t count = GetLe16(frame.data() + 4);
      const auto& memory = command == kReadProgram ? program_ : settings_;
      if (address + count > memory.size()) return refuse(kCodeBadAddress);
      // The reply echoes the frame's address and count. A read of 256 bytes at 0x1000 therefore
      // gives 2 + 4 + 256 + 1 = 263 bytes.
      return ReadReply(command, memory, address, count, frame.data() + 2, 2);
    }
    case kEraseSegment: {
      const Segment* s = SegmentAt(address);
      if (!s) return refuse(kCodeBadAddress);
      std::fill_n(program_.begin() + s->begin, s->size, 0xFF);
      return ok();
    }
    case kCheckErased: {
      const std::size_t count = GetLe16(frame.data() + 4);
      if (address + count > program_.size()) return refuse(kCodeBadAddress);
      return erased(program_, address, address + count)
                 ? ok()
                 : refuse(kCodeNotErased);
    }
    // The count field must equal 128, and the whole block must lie inside 0x1000..0xFA00. The last
    // start accepted is 0xF980.
    case kWriteProgram:
      if (GetLe16(frame.data() + 4) != kF149WriteBlock) {
        return refuse(kCodeBadLength);
      }
      if (address < kF149ProgramBegin ||
          address + kF149WriteBlock > kF149ProgramEnd) {
        return refuse(kCodeBadAddress);
      }
      Write(program_, address, frame.data() + kF149DataOffset, kF149WriteBlock,
            true, effects.corrupt_addrs);
      return ok();
    case kWriteSettings:
      if (GetLe16(frame.data() + 4) != kF149SettingsBlock) {
        return refuse(kCodeBadLength);
      }
      if (address + kF149SettingsBlock > settings_.size()) {
        return refuse(kCodeBadAddress);
      }
      Write(settings_, address, frame.data() + kF149DataOffset,
            kF149SettingsBlock, false, effects.corrupt_addrs);
      return ok();
  }
  return {};
}

// The reply is built as lead, command, optional header, the data, and then a check byte sealed
// over the whole.
std::vector<std::uint8_t> BootloaderUnit::ReadReply(
    std::uint8_t command, const std::vector<std::uint8_t>& memory,
    std::size_t begin, std::size_t count, const std::uint8_t* header,
    std::size_t header_size) const {
  std::vector<std::uint8_t> reply(2 + header_size + count + 1, 0);
  reply[0] = kLeadByte;
  reply[1] = command;
  if (header_size) std::memcpy(reply.data() + 2, header, header_size);
  std::memcpy(reply.data() + 2 + header_size, memory.data() + begin, count);
  SealFrame(reply.data(), reply.size());
  return reply;
}

// Addresses listed in corrupt, counted in this memory's own index, get bit 0 flipped. Flash cells
// are ANDed, so bits only go from 1 to 0 without an erase: a cell holding 0x0F written with 0xF0
// becomes 0x00. Settings cells are simply overwritten.
void BootloaderUnit::Write(std::vector<std::uint8_t>& memory, std::size_t begin,
                           const std::uint8_t* data, std::size_t count,
                           bool flash,
                           const std::vector<std::uint32_t>& corrupt) {
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t value = data[i];
    if (std::find(corrupt.begin(), corrupt.end(), begin + i) != corrupt.end()) {
      value ^= 0x01;
    }
    std::uint8_t& cell = memory[begin + i];
    cell = flash ? static_cast<std::uint8_t>(cell & value) : value;
  }
}

// Ready times stay non-decreasing along the queue. For example, a reply delayed to 500 ms holds a
// later one that was ready at 100 ms until 500 ms.
void BootloaderUnit::Queue(std::vector<std::uint8_t> bytes,
                           std::uint64_t ready_at) {
  // Replies leave in order: one held back by a delay holds back the next.
  if (!replies_.empty())
    ready_at = std::max(ready_at, replies_.back().ready_at);
  replies_.push_back({ready_at, std::move(bytes), 0});
}

// Counting stops at the first reply that is not yet ready, and bytes already taken from a partly
// read reply are excluded.
std::size_t BootloaderUnit::Available(std::uint64_t now_ms) const {
  if (hung_up_) return 0;
  std::size_t n = 0;
  for (const Reply& r : replies_) {
    if (r.ready_at > now_ms) break;
    n += r.bytes.size() - r.taken;
  }
  return n;
}

// A reply may be split across calls: taken records how much of the front reply has gone out.
std::size_t BootloaderUnit::Take(std::uint8_t* out, std::size_t max,
                                 std::uint64_t now_ms) {
  if (hung_up_) return 0;
  std::size_t n = 0;
  while (n < max && !replies_.empty() && replies_.front().ready_at <= now_ms) {
    Reply& r = replies_.front();
    const std::size_t k = std::min(max - n, r.bytes.size() - r.taken);
    std::memcpy(out + n, r.bytes.data() + r.taken, k);
    r.taken += k;
    n += k;
    if (r.taken == r.bytes.size()) replies_.pop_front();
  }
  return n;
}

// The front reply's time is the earliest in the queue because Queue keeps times non-decreasing.
// kNever is returned when hung up or empty.
std::uint64_t BootloaderUnit::NextReadyAt() const {
  if (hung_up_ || replies_.empty()) return kNever;
  return replies_.front().ready_at;
}

}  // namespace tavlin
