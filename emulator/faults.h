// Fault injection for the emulated unit: what can go wrong on a command, the
// text format of a fault list, and the matching of faults to the commands the
// unit sees. Shared by the bootloaders and the running program.
//
// Fault list format (also in emulator/FAULTS.md): one fault per line,
//   <fault> [key=value ...]        # a comment runs to the end of the line
// Numbers are decimal or hexadecimal with 0x. Faults:
//   refuse  cmd= [nth=] [addr=] [code=]  answer 0x7F with `code` (default
//                                        0x05) and do not carry it out
//   silence cmd= [nth=] [addr=]          ignore the frame: no action, no reply
//   short   cmd= bytes= [nth=] [addr=]   send only the first `bytes` bytes
//   garble  [cmd=] [nth=]                flip the reply's last byte (the
//                                        handshake's sum is then wrong)
//   kind    K [nth=]                     the handshake names kind K
//   delay   cmd= ms= [nth=] [addr=]      the reply is ready `ms` later
//   hangup  cmd= [nth=]                  the line goes away on that command
//   corrupt addr= [area=program|settings] [cmd=] [nth=]
//                                        a write over `addr` stores that
//                                        byte with its lowest bit flipped
// `cmd` absent: every command. `nth` counts the frames with that command
// byte the unit has seen, from 1; absent or 0: every time. `addr` makes a
// fault apply only to a frame whose memory range holds that address.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlin {

enum class FaultKind {
  kRefuse,
  kSilence,
  kShort,
  kGarble,
  kKind,
  kDelay,
  kHangUp,
  kCorrupt,
};

enum class MemoryArea { kProgram, kSettings };

inline constexpr std::uint8_t kInjectedRefuseCode = 0x05;

struct Fault {
  FaultKind kind = FaultKind::kRefuse;
  std::optional<std::uint8_t> cmd;  // command byte; nullopt: any
  int nth = 0;                      // 1-based occurrence of cmd; 0: always
  std::optional<std::uint32_t> addr;
  std::optional<MemoryArea> area;           // corrupt: default kProgram
  std::uint8_t code = kInjectedRefuseCode;  // refuse
  std::size_t bytes = 0;                    // short
  std::uint32_t ms = 0;                     // delay
  std::uint8_t kind_byte = 0;               // kind
};

// What the matching faults do to one command.
struct FaultEffects {
  std::optional<std::uint8_t> refuse_code;
  bool silence = false;
  std::optional<std::size_t> short_bytes;
  bool garble = false;
  std::optional<std::uint8_t> kind_byte;
  std::uint32_t delay_ms = 0;
  bool hangup = false;
  // Addresses (in the frame's area) whose written byte is stored wrong.
  std::vector<std::uint32_t> corrupt_addrs;
};

struct FaultParseResult {
  std::vector<Fault> faults;
  std::string error;  // Russian, names the line; empty when the list is good
  bool ok() const { return error.empty(); }
};

// Parses a fault list; on the first bad line returns its error and no faults.
FaultParseResult ParseFaults(std::string_view text);
// Reads and parses a fault list file.
FaultParseResult LoadFaultFile(const std::string& path);

// The faults of one emulated unit with the occurrence count of every
// command byte. Not thread-safe; the unit's owner serialises access.
class FaultSet {
 public:
  FaultSet() = default;
  explicit FaultSet(std::vector<Fault> faults) : faults_(std::move(faults)) {}

  void Add(const Fault& fault) { faults_.push_back(fault); }
  void Clear() { faults_.clear(); }
  const std::vector<Fault>& faults() const { return faults_; }

  // Counts one more frame with command byte `cmd` and returns what the
  // faults do to it. [begin, end) is the memory range of `area` that the
  // frame reads or writes; pass an empty range when it touches no memory.
  FaultEffects Match(std::uint8_t cmd, MemoryArea area = MemoryArea::kProgram,
                     std::uint32_t begin = 0, std::uint32_t end = 0);
  // Frames with command byte `cmd` seen so far.
  int Seen(std::uint8_t cmd) const { return seen_[cmd]; }

 private:
  std::vector<Fault> faults_;
  std::array<int, 256> seen_{};
};

}  // namespace tavlin
