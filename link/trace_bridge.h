// `--trace`: a bridge decorator that prints every frame written and every
// reply read as a line of hex bytes ("-> 80 20 5F", "<- 80 20 0B 54").
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "link/bridge.h"

namespace tavlin {

// Bytes shown of a long frame before "… (N байт)".
inline constexpr std::size_t kTraceShownBytes = 16;

// "80 20 5F"; longer than kTraceShownBytes: the first 16 bytes, then
// " … (N байт)" with the full length.
std::string HexLine(const std::uint8_t* data, std::size_t count);

// Wraps the bridges of `inner`; both `inner` and `out` must outlive it.
class TracingBridgeFactory final : public BridgeFactory {
 public:
  TracingBridgeFactory(BridgeFactory& inner, std::ostream& out)
      : inner_(inner), out_(out) {}
  std::unique_ptr<Bridge> Create() override;
  std::string Spec() const override { return inner_.Spec(); }

 private:
  BridgeFactory& inner_;
  std::ostream& out_;
};

}  // namespace tavlin
