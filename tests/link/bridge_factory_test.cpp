/*
 * Checks how MakeBridgeFactory reads bridge spec strings. Each accepted spec yields a factory that
 * reports the same spec back and creates a bridge that starts closed. Each rejected spec yields
 * null and an error naming the spec verbatim. Each sim spec builds an emulated unit of the kind it
 * names, whether named or numeric.
 */
#include "link/bridge_factory.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/platform_bridges.h"
#include "link/sim_bridge.h"

namespace tavlin {
namespace {

TEST(BridgeFactoryTest, SpecStrings) {
  VirtualClock clock;
  std::vector<const char*> known = {"usb", "sim:f149", "sim:f2419", "sim:42",
                                    "sim:0"};
  // Serial-device bridges and the USB ids and description overrides exist
  // where the system has them (not on Windows).
  if (MakeTtyBridgeFactory("/dev/pts/3", clock)) {
    for (const char* spec : {"tty:/dev/pts/3", "usb:0403:6001", "usb:403:6015",
                             "usb:desc=QEMU USB SERIAL"}) {
      known.push_back(spec);
    }
  }
  for (const char* spec : known) {
    std::string error = "untouched";
    auto factory = MakeBridgeFactory(spec, clock, &error);
    ASSERT_NE(factory, nullptr) << spec;
    EXPECT_EQ(factory->Spec(), spec);
    EXPECT_FALSE(factory->Create()->IsOpen());
  }
  // The rejected list marks the edges of the grammar: "sim:0" is accepted above but "sim:256" is
  // not, and a usb id with a fifth hex digit or a third field is refused.
  for (const char* spec :
       {"", "USB", "tty:", "sim:", "sim:256", "sim:f150", "sim:12x",
        "serial:/dev/ttyUSB0", "usb:", "usb:0403", "usb:0403:", "usb:0:6001",
        "usb:0403:60010", "usb:04g3:6001", "usb:desc=", "usb:0403:6001:7"}) {
    std::string error;
    EXPECT_EQ(MakeBridgeFactory(spec, clock, &error), nullptr) << spec;
    EXPECT_EQ(error, std::string("Неизвестный мост: ") + spec);
  }
}

TEST(BridgeFactoryTest, SimKindsAnswerTheirHandshake) {
  VirtualClock clock;
  const std::pair<const char*, UnitKind> cases[] = {
      {"sim:f149", kKindF149}, {"sim:f2419", kKindF2419}, {"sim:42", 42}};
  for (const auto& [spec, kind] : cases) {
    // A null error pointer is accepted when the spec parses.
    auto factory = MakeBridgeFactory(spec, clock, nullptr);
    // The cast succeeds only if each sim spec gives a SimBridgeFactory, whose unit reports the
    // kind.
    auto* sim = dynamic_cast<SimBridgeFactory*>(factory.get());
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(sim->unit().kind(), kind);
  }
}

}  // namespace
}  // namespace tavlin
