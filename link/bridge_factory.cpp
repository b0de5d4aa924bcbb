/*
 * Turns a backend spec string into a bridge factory: "sim:" with a readable kind, then the usb
 * backend, then "tty:" with a non-empty path; anything else gives nullptr plus the unknown-bridge
 * text and the spec in `error`, when given.
 */
#include "link/bridge_factory.h"

#include <charconv>
#include <optional>

#include "link/link_texts.h"
#include "link/platform_bridges.h"
#include "link/sim_bridge.h"

namespace tavlin {
namespace {

// "f149", "f2419" or a kind byte in decimal.
std::optional<UnitKind> SimKind(const std::string& name) {
  if (name == "f149") return kKindF149;
  if (name == "f2419") return kKindF2419;
  unsigned value = 0;
  auto [end, ec] =
      std::from_chars(name.data(), name.data() + name.size(), value, 10);
  // The whole name must parse as decimal within a byte: "sim:300" fails the 0xFF bound, and
  // "sim:12x" leaves `end` short.
  if (name.empty() || ec != std::errc() || end != name.data() + name.size() ||
      value > 0xFF) {
    return std::nullopt;
  }
  return static_cast<UnitKind>(value);
}

}  // namespace

std::unique_ptr<BridgeFactory> MakeBridgeFactory(const std::string& spec,
                                                 Clock& clock,
                                                 std::string* error) {
  if (spec.rfind("sim:", 0) == 0) {
    // A sim: spec with an unreadable kind is not rejected here; it falls through to the usb and
    // tty checks.
    if (auto kind = SimKind(spec.substr(4))) {
      return std::make_unique<SimBridgeFactory>(*kind, clock, spec);
    }
  }
  if (auto usb = MakeUsbBridgeFactory(spec, clock)) return usb;
  if (spec.rfind("tty:", 0) == 0 && spec.size() > 4) {
    if (auto tty = MakeTtyBridgeFactory(spec.substr(4), clock)) return tty;
  }
  if (error) *error = texts::kUnknownBridge + spec;
  return nullptr;
}

}  // namespace tavlin
