/*
 * Worker-side report plumbing: the worker stores texts, percent and their flags, then ShowStatus
 * runs on the window's thread through Synchronize, pushes only the flagged values and clears the
 * flags. Connect opens a bootloader session and turns any failure into published texts.
 */
#include "link/status_report.h"

namespace tavlin {

void StatusReportThread::ShowStatus() {
  if (CmdChanged) window_.SetCmd(CmdText);
  if (HintChanged) window_.SetHint(HintText);
  if (PercentChanged) window_.SetGauge(Percent);
  // Clearing after showing means each change reaches the window once.
  ClearFlags();
}

void StatusReportThread::RunShowStatus() {
  Synchronize([this] { ShowStatus(); });
}

void StatusReportThread::PublishTexts(const std::optional<std::string>& cmd,
                                      const std::optional<std::string>& hint) {
  if (cmd) {
    CmdText = *cmd;
    CmdChanged = true;
  }
  if (hint) {
    HintText = *hint;
    HintChanged = true;
  }
  RunShowStatus();
}

void StatusReportThread::ReportProgress(int p) {
  Percent = p;
  PercentChanged = true;
  RunShowStatus();
}

void StatusReportThread::ReportProgressIfChanged(int p) {
  // Skips the Synchronize round trip when consecutive blocks map to the same percent.
  if (p != Percent) ReportProgress(p);
}

void StatusReportThread::ClearFlags() {
  CmdChanged = false;
  HintChanged = false;
  PercentChanged = false;
}

void StatusReportThread::ShowJobStart(const std::string& cmd,
                                      const std::string& hint) {
  window_.SetCmd(cmd);
  window_.SetHint(hint);
  window_.SetGauge(0);
  window_.SetStatusPanelVisible(true);
  window_.SetSettingsLinkEnabled(false);
  ClearFlags();
}

std::unique_ptr<Bridge> StatusReportThread::Connect(UnitKind expected) {
  std::unique_ptr<Bridge> bridge = env_.bridges->Create();
  SessionResult session = OpenBootloaderSession(*bridge, *env_.clock);
  SessionFailure failure = session.failure;
  if (failure == SessionFailure::kNone) {
    // The kind is checked only after the handshake itself succeeded.
    failure = CheckKind(session.kind, expected);
  }
  if (failure == SessionFailure::kNone) return bridge;
  FailureTexts texts = WorkerFailureTexts(failure);
  PublishTexts(texts.cmd, texts.hint);
  // Closed before nullptr is returned; the unique_ptr then destroys the bridge.
  bridge->Close();
  return nullptr;
}

}  // namespace tavlin
