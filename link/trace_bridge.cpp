/*
 * Tracing decorator: each bridge made by TracingBridgeFactory forwards to an inner bridge and
 * prints one hex line per Write, before sending, and per Read, after it returns.
 */
#include "link/trace_bridge.h"

#include <cstdio>

#include "link/link_texts.h"

namespace tavlin {
namespace {

class TracingBridge final : public ForwardingBridge {
 public:
  TracingBridge(std::unique_ptr<Bridge> inner, std::ostream& out)
      : ForwardingBridge(std::move(inner)), out_(out) {}

  std::size_t Write(const std::uint8_t* data, std::size_t count) override {
    out_ << "-> " << HexLine(data, count) << '\n';
    return ForwardingBridge::Write(data, count);
  }
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    // Only the bytes actually got are printed, so a timed-out read shows a shorter line, or an
    // empty one after the arrow.
    const std::size_t got = ForwardingBridge::Read(buffer, count);
    out_ << "<- " << HexLine(buffer, got) << '\n';
    return got;
  }

 private:
  std::ostream& out_;
};

}  // namespace

std::string HexLine(const std::uint8_t* data, std::size_t count) {
  std::string line;
  // Example: count 20 prints 16 bytes, then " … (20 байт)".
  const std::size_t shown = count > kTraceShownBytes ? kTraceShownBytes : count;
  // Two hex digits and the terminator fit in 4 bytes.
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
