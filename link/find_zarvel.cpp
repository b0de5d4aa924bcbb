#include "link/find_zarvel.h"

#include <memory>
#include <optional>

#include "link/bootloader.h"
#include "link/search_texts.h"
#include "link/treadprg_149.h"
#include "link/treadprg_2419.h"
#include "program/twriteprg_149.h"
#include "program/twriteprg_2419.h"

namespace tavlin {
namespace {

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Shows the texts of a failed opening, handshake or kind check as the window
// shows them (the search tick never sees kNoBridge here).
void ShowFailure(SearchWindow& window, SessionFailure failure) {
  const FailureTexts texts = WorkerFailureTexts(failure);
  if (texts.cmd) window.SetCmd(*texts.cmd);
  if (texts.hint) window.SetHint(*texts.hint);
}

// The end of every failed attempt: release, re-arm while the path's button
// is down, then the pause on the window's thread.
void RetryLater(SearchWindow& window, const JobEnvironment& env, Bridge& bridge,
                bool button_down) {
  bridge.Close();
  if (button_down) window.SetTimerEnabled(true);
  env.clock->SleepMs(kSearchRetryPauseMs);
}

void UploadPath(SearchWindow& window, const JobEnvironment& env,
                Bridge& bridge) {
  const SessionResult session = Handshake(bridge);
  if (!session.ok()) {
    ShowFailure(window, session.failure);
    RetryLater(window, env, bridge, window.UploadDown());
    return;
  }

  const LoadResult load = window.LoadImage();
  const std::optional<std::string> unwritable = UnwritableReason(
      load, window.ProgramSelected(), window.SettingsSelected());
  if (unwritable) {
    // The file vanished, or an area it is to write is cut short. Writing it
    // would erase the unit and leave it half programmed, so the search
    // stops here with the reason. A cut area that is not selected stops
    // nothing: it is not written. No closing command: the unit stays in
    // its bootloader for the next attempt with a sound file.
    window.SetCmd(search_texts::kFileErrorCmd);
    window.SetHint(*unwritable);
    bridge.Close();
    window.SetUploadDown(false);
    return;
  }

  if (session.kind != window.CurrentKind()) {
    ShowFailure(window, SessionFailure::kWrongKind);
    SendClosingCommand(bridge);
    RetryLater(window, env, bridge, window.UploadDown());
    return;
  }

  bridge.Close();
  switch (window.CurrentKind()) {
    case kKindF149:
      window.SetSettingsLinkEnabled(false);
      env.launcher->Launch(std::make_unique<TWritePRG_149>(window, env));
      break;
    case kKindF2419:
      window.SetSettingsLinkEnabled(false);
      env.launcher->Launch(std::make_unique<TWritePRG_2419>(window, env));
      break;
    case 0:
      window.SetCmd(search_texts::kLoadErrorCmd);
      window.SetHint(search_texts::kUndefinedVersionHint);
      break;
    default:
      // A kind this tool has no programming procedure for: the search stops
      // with the texts as they are.
      break;
  }
}

void ReadPath(SearchWindow& window, const JobEnvironment& env, Bridge& bridge) {
  const SessionResult session = Handshake(bridge);
  if (!session.ok()) {
    ShowFailure(window, session.failure);
    RetryLater(window, env, bridge, window.ReadDown());
    return;
  }
  window.SetCurrentKind(session.kind);
  if (session.kind != kKindF149 && session.kind != kKindF2419) {
    // Unknown variant: released without the closing command.
    ShowFailure(window, SessionFailure::kWrongKind);
    RetryLater(window, env, bridge, window.ReadDown());
    return;
  }
  bridge.Close();
  window.SetSettingsLinkEnabled(false);
  if (session.kind == kKindF149) {
    env.launcher->Launch(std::make_unique<TReadPRG_149>(window, env));
  } else {
    env.launcher->Launch(std::make_unique<TReadPRG_2419>(window, env));
  }
}

}  // namespace

std::string SearchTimeText(int seconds) {
  return TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60);
}

void FindZarvelTimerTick(SearchWindow& window, const JobEnvironment& env) {
  window.SetTimerEnabled(false);
  const int seconds = window.SearchSeconds() + 1;
  window.SetSearchSeconds(seconds);
  const std::string elapsed = SearchTimeText(seconds);
  window.SetHint(search_texts::kSearching + elapsed);

  std::unique_ptr<Bridge> bridge = env.bridges->Create();
  BridgeOpenResult open;
  if (bridge) open = bridge->OpenByDescription(kBridgeDescription);
  if (!open.ok()) {
    if (open.status == BridgeOpenStatus::kAccessDenied) {
      // The unit is plugged in but the system keeps it from us (rights, or
      // another program holds it): counting on silently would leave the
      // operator waiting for nothing.
      window.SetHint((open.detail.empty() ? search_texts::kAccessDeniedHint
                                          : open.detail) +
                     "\n" + elapsed);
    } else if (open.status == BridgeOpenStatus::kNoDriver) {
      // No unit can be seen without the bridge's driver: say what to
      // install, and keep searching (it may be installed meanwhile).
      window.SetHint(open.detail + "\n" + elapsed);
    }
    if (window.UploadDown() || window.ReadDown()) window.SetTimerEnabled(true);
    return;
  }
  window.SetHint(search_texts::kConfiguring);
  ConfigureBridge(*bridge, *env.clock);

  // With both transfer buttons down the upload path owns the tick: whatever
  // it ends with (a started programming thread, a failure, a kind it cannot
  // program), the bridge has been released by then and may already belong
  // to a worker, so the read-out path must not touch it in this tick.
  if (window.UploadDown()) {
    UploadPath(window, env, *bridge);
  } else if (window.ReadDown()) {
    ReadPath(window, env, *bridge);
  } else {
    bridge->Close();
  }
}

}  // namespace tavlin
