#include "program/twriteprg_base.h"

#include <algorithm>

#include "link/frame.h"
#include "program/program_texts.h"

namespace tavlin {
namespace {

// The window shows what the unplug request replaced for this long, and
// the operator sees the request itself before the idle texts come back.
constexpr std::uint32_t kFinishPauseMs = 2000;

}  // namespace

void TWritePRG_Base::Execute() {
  Synchronize([this] { ShowStart(); });
  if (!WithProgram && !WithSettings) {
    // No area both present in the file and selected: nothing to do on the
    // unit, so it is not even connected.
    PublishTexts(program_texts::kWriteError, program_texts::kNothingToWrite);
    Failed = true;
    Synchronize([this] { ShowFinish(FinishKind::kWithoutWrite); });
    return;
  }
  std::unique_ptr<Bridge> bridge = Connect(ExpectedKind);
  if (bridge == nullptr) {
    // Nothing was written: the failure texts stay instead of the unplug
    // request, which would report the run as done. They stay through the
    // finishing pause and after it.
    Failed = true;
    Synchronize([this] { ShowFinish(FinishKind::kAfterRun); });
    return;
  }
  bool finish = false;
  {
    BridgeCloser closer(bridge.get());
    finish = Transfer(*bridge);
  }
  if (finish) Synchronize([this] { ShowFinish(FinishKind::kAfterRun); });
}

void TWritePRG_Base::ShowStart() {
  const FirmwareImage& source = window_.Image();
  std::copy(source.data(), source.data() + image_bytes_, Image.data());
  ExpectedKind = window_.CurrentKind();
  ShowJobStart(program_texts::kFlashing, program_texts::kErasing);
  const ImageHeader header = Image.Header();
  WithProgram = header.HasProgram(layout_) && window_.ProgramSelected();
  WithSettings = header.HasSettings() && window_.SettingsSelected();
}

void TWritePRG_Base::ShowStatus() {
  if (CmdChanged) window_.SetCmd(CmdText);
  if (HintChanged) window_.SetHint(HintText);
  if (PercentChanged && window_.Gauge() != Percent) window_.SetGauge(Percent);
  ClearFlags();
  Failed = false;
}

void TWritePRG_Base::ShowFinish(FinishKind kind) {
  if (kind == FinishKind::kAfterRun) {
    if (!Failed) {
      window_.SetCmd(program_texts::kUnplug);
      window_.SetHint(program_texts::kUnplugHint);
      window_.RepaintMain();
    }
    if (env_.hold_finish_texts) env_.clock->SleepMs(kFinishPauseMs);
  }
  window_.SetGaugeMax(100);
  window_.SetGauge(0);
  window_.SetStatusPanelVisible(false);
  window_.SetSettingsLinkEnabled(true);
  window_.SetUploadDown(false);
  if (!Failed) {
    window_.SetCmd(program_texts::kFileOpen);
    window_.SetHint(program_texts::kUploadIdleHint);
  }
}

void TWritePRG_Base::FinishTransfer(Bridge& bridge) {
  if (env_.before_close) {
    env_.before_close(bridge, Image, ExpectedKind, WithProgram, WithSettings);
  }
  SendClosingCommand(bridge);
}

void TWritePRG_Base::PublishWriteFailure(const std::string& hint) {
  PublishTexts(program_texts::kWriteError, hint);
}

void TWritePRG_Base::BeginPhase(const char* hint) {
  Percent = 0;
  PercentChanged = true;
  HintText = hint;
  HintChanged = true;
  RunShowStatus();
}

}  // namespace tavlin
