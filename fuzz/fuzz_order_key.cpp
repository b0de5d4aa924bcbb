// The file list's order key and comparison on any names: the comparison
// is antisymmetric and a name equals itself.
#include "firmware/browser.h"
#include "fuzz/fuzz_support.h"

namespace {
int Sign(int v) { return (v > 0) - (v < 0); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tavlin;
  std::string text = fuzz::AsString(data, size);
  const std::string a = fuzz::TakeLine(&text);
  const std::string& b = text;
  const std::string key_a = OrderKey(a);
  const std::string key_b = OrderKey(b);
  fuzz::Require(!key_a.empty());
  fuzz::Require(Sign(CompareListText(a, b)) == -Sign(CompareListText(b, a)));
  fuzz::Require(CompareListText(a, a) == 0);
  (void)Sign(CompareListText(key_a, key_b));
  return 0;
}
