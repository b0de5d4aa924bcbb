// What the fuzz targets share: the input as a file, as a string, and as the
// bytes a unit sends on either link.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "link/bridge.h"
#include "settings/serial_port.h"

namespace tavlin::fuzz {

// A property the code promises broke: the fuzzer keeps the input.
inline void Require(bool holds) {
  if (!holds) std::abort();
}

inline std::string AsString(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Splits `text` at its first '\n': the part before, and the rest after it.
inline std::string TakeLine(std::string* text) {
  const std::size_t at = text->find('\n');
  std::string line = text->substr(0, at);
  text->erase(0, at == std::string::npos ? text->size() : at + 1);
  return line;
}

// A file of this process in the temporary folder, rewritten per input.
class ScratchFile {
 public:
  explicit ScratchFile(const char* name)
      : path_(std::string(P_tmpdir) + "/tavlin_fuzz_" +
              std::to_string(::getpid()) + "_" + name) {}
  ~ScratchFile() { std::remove(path_.c_str()); }
  const std::string& Write(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (f != nullptr) {
      if (size != 0) std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
    return path_;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The unit's side of either link as a stream of bytes: every read takes the
// next bytes of the input, whatever was asked.
class ReplyStream {
 public:
  ReplyStream(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}
  std::size_t Take(std::uint8_t* out, std::size_t count) {
    // The first byte of each read says how many of `count` bytes come, so
    // cut replies are as likely as whole ones.
    if (pos_ >= size_) return 0;
    const std::size_t want = std::min<std::size_t>(
        count, data_[pos_++] == 0xFF ? count : data_[pos_ - 1]);
    const std::size_t n = std::min(want, size_ - pos_);
    std::copy_n(data_ + pos_, n, out);
    pos_ += n;
    return n;
  }
  std::size_t Left() const { return size_ - pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

class StreamBridge final : public Bridge {
 public:
  explicit StreamBridge(ReplyStream& replies) : replies_(replies) {}
  BridgeOpenResult OpenByDescription(const std::string&) override {
    open_ = true;
    BridgeOpenResult result;
    result.status = BridgeOpenStatus::kOk;
    return result;
  }
  void ResetDevice() override {}
  void Purge() override {}
  void SetLatencyTimer(std::uint8_t ms) override { latency_ = ms; }
  std::uint8_t GetLatencyTimer() override { return latency_; }
  void SetTimeouts(std::uint32_t, std::uint32_t) override {}
  std::size_t Write(const std::uint8_t*, std::size_t count) override {
    return count;
  }
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    return replies_.Take(buffer, count);
  }
  std::size_t BytesWaiting() override { return replies_.Left(); }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }

 private:
  ReplyStream& replies_;
  std::uint8_t latency_ = 0;
  bool open_ = false;
};

class StreamPort final : public SerialPort {
 public:
  explicit StreamPort(ReplyStream& replies) : replies_(replies) {}
  bool Open(const std::string&) override { return open_ = true; }
  bool SetLine(const SerialLine&) override { return true; }
  bool SetTimeouts(const SerialTimeouts&) override { return true; }
  QueueCounts ClearErrors() override { return {}; }
  void Purge() override {}
  std::size_t Write(const std::uint8_t*, std::size_t count) override {
    written_ += count;
    return count;
  }
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    return replies_.Take(buffer, count);
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }

 private:
  ReplyStream& replies_;
  std::size_t written_ = 0;
  bool open_ = false;
};

}  // namespace tavlin::fuzz
