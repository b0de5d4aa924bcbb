/*
 * F2419 read-out: the program phase streams into Image while the reader's callback moves the
 * gauge, then holds the full gauge briefly. The settings phase keeps whatever time-outs are
 * already set.
 */
#include "link/treadprg_2419.h"

#include "link/treadprg_texts.h"

namespace tavlin {
namespace {

constexpr std::uint32_t kFullGaugePauseMs = 100;

}  // namespace

TReadPRG_2419::TReadPRG_2419(JobWindow& window, const JobEnvironment& env)
    : TReadPRG_Base(window, env, kF2419Layout) {}

bool TReadPRG_2419::ReadProgram(Bridge& bridge) {
  bridge.SetTimeouts(kF2419ReadTimeoutMs, kF2419ReadWriteTimeoutMs);
  BeginProgramPhase();
  if (ReadF2419Program(bridge, Image, [this](int k) { ReportProgress(k); }) !=
      ReadStatus::kOk) {
    PublishReadFailure(treadprg_texts::kProgramReadFailed);
    return false;
  }
  ReportProgress(100);
  // Leaves the gauge at 100 for 100 ms of the injected clock before the settings phase resets it
  // to 0.
  env_.clock->SleepMs(kFullGaugePauseMs);
  return true;
}

bool TReadPRG_2419::ReadSettings(Bridge& bridge) {
  // Time-outs as the program phase (or the opening) left them.
  BeginSettingsPhase();
  if (ReadF2419Settings(bridge, Image) != ReadStatus::kOk) {
    PublishReadFailure(treadprg_texts::kSettingsReadFailed);
    return false;
  }
  return true;
}

void TReadPRG_2419::SendClosing(Bridge& bridge) { SendClosingCommand(bridge); }

}  // namespace tavlin
