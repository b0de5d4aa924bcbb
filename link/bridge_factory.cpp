#include "link/bridge_factory.h"

namespace tavlin {

std::unique_ptr<BridgeFactory> MakeBridgeFactory(const std::string& spec,
                                                 Clock&, std::string* error) {
  if (error) *error = "Неизвестный мост: " + spec;
  return nullptr;
}

}  // namespace tavlin
