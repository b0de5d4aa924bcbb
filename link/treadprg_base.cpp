/*
 * Shared read-out flow: Execute runs on the worker and calls ShowStart on the window's thread to
 * take the area selection. It then connects and reads the selected phases in order, with a
 * BridgeCloser guarding the bridge. It ends with ShowFinish on the window's thread, which decides
 * from the completion flags which areas may be saved and resets the window.
 */
#include "link/treadprg_base.h"

#include "firmware/firmware_file.h"
#include "link/treadprg_texts.h"

namespace tavlin {

void TReadPRG_Base::Execute() {
  Synchronize([this] { ShowStart(); });
  // WithProgram and WithSettings are valid only because ShowStart ran through Synchronize just
  // above.
  if (!WithProgram && !WithSettings) {
    // Nothing to read: the unit is not connected and no empty file offered.
    PublishTexts(treadprg_texts::kReadError, treadprg_texts::kNothingToRead);
    Synchronize([this] { ShowFinish(true); });
    return;
  }
  std::unique_ptr<Bridge> bridge = Connect(layout_.kind);
  // Connect has already published the failure texts, so only the finishing step remains.
  if (bridge == nullptr) {
    Synchronize([this] { ShowFinish(true); });
    return;
  }
  bool complete = true;
  {
    BridgeCloser closer(bridge.get());
    // Cleared first, so an area that is not read holds no bytes from an earlier read-out.
    Image.Clear();
    if (WithProgram) complete = ProgramComplete = ReadProgram(*bridge);
    // Settings are tried only after a successful program phase; a program failure leaves
    // SettingsComplete false.
    if (complete && WithSettings)
      complete = SettingsComplete = ReadSettings(*bridge);
    // A failed read releases the bridge without the closing command.
    if (complete) SendClosing(*bridge);
  }
  // complete is captured by value for the window's thread.
  Synchronize([this, complete] { ShowFinish(!complete); });
}

void TReadPRG_Base::ShowStart() {
  WithSettings = window_.SettingsSelected();
  WithProgram = window_.ProgramSelected();
  ShowJobStart(treadprg_texts::kReading, treadprg_texts::kPreparing);
}

void TReadPRG_Base::ShowFinish(bool failed) {
  const std::string folder = window_.WorkDir();
  // Example: program read whole and settings failed gives program true and settings false, so the
  // dialog is titled kSaveWithoutSettings.
  const bool program = WithProgram && ProgramComplete;
  const bool settings = WithSettings && SettingsComplete;
  std::optional<std::string> path;
  if (!failed) {
    path = window_.RunSaveDialog(folder);
  } else if (program || settings) {
    path = window_.RunPartialSaveDialog(
        folder, program ? treadprg_texts::kSaveWithoutSettings
                        : treadprg_texts::kSaveWithoutProgram);
  }
  if (path) {
    // The header marks only the areas written, whatever phases began.
    const WriteResult written =
        WriteReadoutFile(*path, Image, layout_.kind, program, settings);
    if (!written.ok) window_.ShowErrorMessage(written.message);
  }
  window_.ListFolder(folder);
  window_.SetGaugeMax(100);
  window_.SetGauge(0);
  window_.SetStatusPanelVisible(false);
  window_.SetSettingsLinkEnabled(true);
  window_.SetReadDown(false);
  if (!failed) {
    window_.SetCmd(treadprg_texts::kNoFile);
    window_.SetHint(treadprg_texts::kNoFileHint);
  }
}

void TReadPRG_Base::BeginProgramPhase() {
  Image[kHdrKind] = layout_.kind;
  Image[kHdrExtraMark] = layout_.extra_mark;  // F2419 only; F149's is 0
  Image[kHdrMarkA] = layout_.mark_a;
  Image[kHdrMarkB] = layout_.mark_b;
  // The hint is only flagged here; ReportProgress(0) then shows hint and gauge in one Synchronize.
  HintText = treadprg_texts::kReadingProgram;
  HintChanged = true;
  ReportProgress(0);
}

void TReadPRG_Base::BeginSettingsPhase() {
  Image[kHdrKind] = layout_.kind;
  Image[kHdrSettingsMark] = kSettingsMark;
  HintText = treadprg_texts::kReadingSettings;
  HintChanged = true;
  ReportProgress(0);
}

void TReadPRG_Base::PublishReadFailure(const std::string& hint) {
  PublishTexts(treadprg_texts::kReadError, hint);
}

}  // namespace tavlin
