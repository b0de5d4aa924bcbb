// The settings link's reply judges on any bytes from the unit, through the
// dialog's own handlers: connect with its identification read, a save of
// what was read, the clock poll. A record that did not arrive whole is never
// shown, and a save never sends a crane record the unit did not send whole.
#include "fuzz/fuzz_support.h"
#include "link/clock.h"
#include "settings/boizarvel_presenter.h"

namespace tavlin::fuzz {
namespace {

class SilentView final : public BoiZarvelView {
 public:
  void Render(const BoiZarvelState&) override {}
  void ShowMessage(const std::string&) override {}
};

class StreamSource final : public SerialPortSource {
 public:
  explicit StreamSource(ReplyStream& replies) : replies_(replies) {}
  std::string FindPort() override { return "fuzz"; }
  std::unique_ptr<SerialPort> Create() override {
    return std::make_unique<StreamPort>(replies_);
  }

 private:
  ReplyStream& replies_;
};

}  // namespace
}  // namespace tavlin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tavlin;
  if (size < 1) return 0;
  const std::uint8_t choices = data[0];
  fuzz::ReplyStream replies(data + 1, size - 1);
  fuzz::StreamSource ports(replies);
  VirtualClock clock;
  fuzz::SilentView view;
  BoiZarvelPresenter presenter(
      ports, clock, view, [] { return LocalDateTime{2012, 6, 1, 7, 30, 5}; });
  const LinkOutcome connected = presenter.SButton_ConnectClick(true);
  if (connected != LinkOutcome::kOk) {
    // Nothing of a failed read may stand as the crane's record.
    fuzz::Require(presenter.state().list_values[kRowCraneNumber].empty());
  }
  if (choices & 1) presenter.sLabel8DblClick();
  if (choices & 2) presenter.state().n_boi = "7654321";
  if (choices & 4) presenter.state().m_kran = "КС-9";
  (void)presenter.SButton_SaveBOIClick();
  presenter.state().pc_time = (choices & 8) != 0;
  (void)presenter.Timer_BOIZarvelTimer();
  (void)presenter.SButton_SetTimeClick();
  (void)presenter.SButton_LoadBOIClick();
  presenter.SButton_ConnectClick(false);
  return 0;
}
