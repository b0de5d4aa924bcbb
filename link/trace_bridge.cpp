#include "link/trace_bridge.h"

#include <cstdio>

#include "link/link_texts.h"

namespace tavlin {
namespace {

class TracingBridge final : public Bridge {
 public:
  TracingBridge(std::unique_ptr<Bridge> inner, std::ostream& out)
      : inner_(std::move(inner)), out_(out) {}

  BridgeOpenResult OpenByDescription(const std::string& description) override {
    return inner_->OpenByDescription(description);
  }
  void ResetDevice() override { inner_->ResetDevice(); }
  void Purge() override { inner_->Purge(); }
  void SetLatencyTimer(std::uint8_t ms) override {
    inner_->SetLatencyTimer(ms);
  }
  std::uint8_t GetLatencyTimer() override { return inner_->GetLatencyTimer(); }
  void SetTimeouts(std::uint32_t read_ms, std::uint32_t write_ms) override {
    inner_->SetTimeouts(read_ms, write_ms);
  }
  std::size_t Write(const std::uint8_t* data, std::size_t count) override {
    out_ << "-> " << HexLine(data, count) << '\n';
    return inner_->Write(data, count);
  }
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    const std::size_t got = inner_->Read(buffer, count);
    out_ << "<- " << HexLine(buffer, got) << '\n';
    return got;
  }
  std::size_t BytesWaiting() override { return inner_->BytesWaiting(); }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }

 private:
  std::unique_ptr<Bridge> inner_;
  std::ostream& out_;
};

}  // namespace

std::string HexLine(const std::uint8_t* data, std::size_t count) {
  std::string line;
  const std::size_t shown = count > kTraceShownBytes ? kTraceShownBytes : count;
  char hex[4];
  for (std::size_t i = 0; i < shown; ++i) {
    std::snprintf(hex, sizeof hex, "%02X", data[i]);
    if (i) line += ' ';
    line += hex;
  }
  if (count > shown) {
    line += " … (" + std::to_string(count) + texts::kBytesSuffix;
  }
  return line;
}

std::unique_ptr<Bridge> TracingBridgeFactory::Create() {
  return std::make_unique<TracingBridge>(inner_.Create(), out_);
}

}  // namespace tavlin
