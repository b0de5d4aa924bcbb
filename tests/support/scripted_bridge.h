// A Bridge double for tests of the bootloader dialogue and the transfer
// threads: it records every write with the time-outs in force, and answers
// through a responder function (scripted replies, or the small bootloader
// model below). Every bridge a ScriptedBridgeFactory makes shares one
// ScriptedLink, so a test sees what a worker did after it freed its bridge.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "firmware/firmware_image.h"
#include "link/bridge.h"
#include "link/clock.h"

namespace tavlin::testing {

struct WriteRecord {
  std::vector<std::uint8_t> bytes;
  std::uint32_t read_timeout_ms = 0;
  std::uint32_t write_timeout_ms = 0;
};

struct ScriptedLink {
  // What OpenByDescription answers.
  BridgeOpenStatus open_status = BridgeOpenStatus::kOk;
  // When set, a read that gets fewer bytes than asked advances it by the
  // read time-out, as a real read would wait.
  VirtualClock* clock = nullptr;
  // Called with each write; returns the bytes the unit sends back.
  std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)>
      responder;
  // The unit takes this many writes and then stops taking bytes, as a unit
  // halted mid-run: each later write waits out its write time-out (on the
  // clock when set) and sends nothing. Negative: it never stops.
  int writes_taken = -1;

  // Record.
  std::vector<WriteRecord> writes;
  std::deque<std::uint8_t> rx;
  int opens = 0;
  int closes = 0;
  bool open = false;
  std::uint32_t read_timeout_ms = 0;
  std::uint32_t write_timeout_ms = 0;
  int polls = 0;           // BytesWaiting calls
  int refused_writes = 0;  // writes after the unit stopped taking bytes

  // Writes after the handshake (the handshake being the first write).
  std::size_t WritesAfterHandshake() const {
    return writes.empty() ? 0 : writes.size() - 1;
  }
  bool LastWriteIsClosing() const {
    return !writes.empty() &&
           writes.back().bytes == std::vector<std::uint8_t>{0x80, 0x22, 0x5D};
  }
  // Writes whose command byte (byte 1) is `command`, in their order.
  std::vector<const WriteRecord*> WritesOf(std::uint8_t command) const {
    std::vector<const WriteRecord*> out;
    for (const WriteRecord& w : writes) {
      if (w.bytes.size() >= 2 && w.bytes[0] == 0x80 && w.bytes[1] == command)
        out.push_back(&w);
    }
    return out;
  }
};

class ScriptedBridge final : public Bridge {
 public:
  explicit ScriptedBridge(std::shared_ptr<ScriptedLink> link)
      : link_(std::move(link)) {}

  BridgeOpenResult OpenByDescription(const std::string&) override {
    BridgeOpenResult r;
    r.status = link_->open_status;
    if (r.ok()) {
      ++link_->opens;
      link_->open = true;
      is_open_ = true;
    } else {
      r.detail = "нет моста";
    }
    return r;
  }
  void ResetDevice() override {}
  void Purge() override { link_->rx.clear(); }
  void SetLatencyTimer(std::uint8_t ms) override { latency_ = ms; }
  std::uint8_t GetLatencyTimer() override { return latency_; }
  void SetTimeouts(std::uint32_t read_ms, std::uint32_t write_ms) override {
    link_->read_timeout_ms = read_ms;
    link_->write_timeout_ms = write_ms;
  }
  std::size_t Write(const std::uint8_t* data, std::size_t count) override {
    if (link_->writes_taken >= 0 &&
        link_->writes.size() >= static_cast<std::size_t>(link_->writes_taken)) {
      if (link_->clock != nullptr)
        link_->clock->Advance(link_->write_timeout_ms);
      ++link_->refused_writes;
      return 0;
    }
    WriteRecord w{std::vector<std::uint8_t>(data, data + count),
                  link_->read_timeout_ms, link_->write_timeout_ms};
    if (link_->responder) {
      for (std::uint8_t b : link_->responder(w.bytes)) link_->rx.push_back(b);
    }
    link_->writes.push_back(std::move(w));
    return count;
  }
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    std::size_t n = 0;
    while (n < count && !link_->rx.empty()) {
      buffer[n++] = link_->rx.front();
      link_->rx.pop_front();
    }
    if (n < count && link_->clock != nullptr) {
      link_->clock->Advance(link_->read_timeout_ms);
    }
    return n;
  }
  std::size_t BytesWaiting() override {
    ++link_->polls;
    return link_->rx.size();
  }
  void Close() override {
    if (is_open_) {
      ++link_->closes;
      link_->open = false;
      is_open_ = false;
    }
  }
  bool IsOpen() const override { return is_open_; }

 private:
  std::shared_ptr<ScriptedLink> link_;
  std::uint8_t latency_ = 0;
  bool is_open_ = false;
};

class ScriptedBridgeFactory final : public BridgeFactory {
 public:
  explicit ScriptedBridgeFactory(std::shared_ptr<ScriptedLink> link)
      : link_(std::move(link)) {}
  std::unique_ptr<Bridge> Create() override {
    return std::make_unique<ScriptedBridge>(link_);
  }
  std::string Spec() const override { return "scripted"; }

 private:
  std::shared_ptr<ScriptedLink> link_;
};

// A small model of the unit's bootloader behind a ScriptedLink: handshake,
// the reads and programming commands of both variants, and scripted
// replies in place of the normal ones. It keeps what was written so a test
// can compare the unit's memory with the file.
class FakeBootloader {
 public:
  static constexpr std::uint8_t kOkStatus = 0x01;

  explicit FakeBootloader(UnitKind kind) : kind_(kind) {
    // Recognisable contents: neither all zero nor repeating per block.
    program_.resize(kind == kKindF2419 ? kF2419ProgramSize : 0x10000);
    for (std::size_t i = 0; i < program_.size(); ++i)
      program_[i] = static_cast<std::uint8_t>((i * 7 + i / 251) ^ 0x5A);
    settings_.resize(kSettingsAreaSize);
    for (std::size_t i = 0; i < settings_.size(); ++i)
      settings_[i] = static_cast<std::uint8_t>(i * 13 + 1);
  }

  // The `occurrence`-th (from 0) frame with command byte `command` gets
  // `reply` instead of the normal answer (empty: no answer at all).
  void Override(std::uint8_t command, int occurrence,
                std::vector<std::uint8_t> reply) {
    overrides_[{command, occurrence}] = std::move(reply);
  }

  // Program memory: F149 by address (0x0000..0xFFFF), F2419 by offset.
  std::vector<std::uint8_t>& program() { return program_; }
  std::vector<std::uint8_t>& settings() { return settings_; }
  int erases() const { return erases_; }

  std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)>
  Responder() {
    return [this](const std::vector<std::uint8_t>& w) { return Answer(w); };
  }

 private:
  static std::vector<std::uint8_t> Ok() { return {0x80, kOkStatus, 0x00}; }
  static void Seal(std::vector<std::uint8_t>& r) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : r) sum = static_cast<std::uint8_t>(sum + b);
    r.push_back(static_cast<std::uint8_t>(~sum));
  }

  std::vector<std::uint8_t> Answer(const std::vector<std::uint8_t>& w) {
    if (!pending_.empty()) {
      // The rest of a long F2419 frame.
      pending_.insert(pending_.end(), w.begin(), w.end());
      if (pending_.size() < pending_expected_) return {};
      std::vector<std::uint8_t> frame = std::move(pending_);
      pending_.clear();
      return Command(frame);
    }
    if (kind_ == kKindF2419 && w.size() >= 2 && w[0] == 0x80 &&
        (w[1] == 0x28 || w[1] == 0x34)) {
      pending_expected_ =
          w[1] == 0x28 ? 2 + kF2419ProgramSize + 1 : 2 + kSettingsAreaSize + 1;
      if (w.size() < pending_expected_) {
        pending_ = w;
        return {};
      }
    }
    return Command(w);
  }

  std::vector<std::uint8_t> Command(const std::vector<std::uint8_t>& f) {
    if (f.size() < 3 || f[0] != 0x80) return {};
    const std::uint8_t cmd = f[1];
    const int occurrence = counts_[cmd]++;
    auto it = overrides_.find({cmd, occurrence});
    if (it != overrides_.end()) return it->second;
    const bool f149 = kind_ != kKindF2419;
    auto addr = [&f] { return static_cast<std::size_t>(f[2] | (f[3] << 8)); };
    switch (cmd) {
      case 0x20: {
        std::vector<std::uint8_t> r{0x80, 0x20, kind_};
        Seal(r);
        return r;
      }
      case 0x22:
        return {};
      case 0x2E:
      case 0x24:
        ++erases_;
        return Ok();
      case 0x26:
        return Ok();
      case 0x28:
        if (f149) {
          std::copy(f.begin() + 6, f.begin() + 6 + 128,
                    program_.begin() + addr());
        } else {
          std::copy(f.begin() + 2, f.end() - 1, program_.begin());
        }
        return Ok();
      case 0x34:
        if (f149) {
          std::copy(f.begin() + 6, f.begin() + 6 + 121,
                    settings_.begin() + addr());
        } else {
          std::copy(f.begin() + 2, f.end() - 1, settings_.begin());
        }
        return Ok();
      case 0x2A:
      case 0x32: {
        const std::vector<std::uint8_t>& mem =
            cmd == 0x2A ? program_ : settings_;
        std::vector<std::uint8_t> r{0x80, kOkStatus};
        if (f149) {
          const std::size_t n = cmd == 0x2A ? 256 : 128;
          r.push_back(0);
          r.push_back(0);
          r.insert(r.end(), mem.begin() + addr(), mem.begin() + addr() + n);
        } else {
          r.insert(r.end(), mem.begin(), mem.end());
        }
        Seal(r);
        return r;
      }
      default:
        return {0x80, 0x7F, 0xEE};
    }
  }

  UnitKind kind_;
  std::vector<std::uint8_t> program_;
  std::vector<std::uint8_t> settings_;
  std::map<std::pair<std::uint8_t, int>, std::vector<std::uint8_t>> overrides_;
  std::map<std::uint8_t, int> counts_;
  std::vector<std::uint8_t> pending_;
  std::size_t pending_expected_ = 0;
  int erases_ = 0;
};

}  // namespace tavlin::testing
