// What the two programming threads share: the copy of the window's image
// and kind, the area decision, the status step that also clears Failed, and
// the finishing step that asks for the cable to be unplugged.
#pragma once

#include <cstddef>

#include "firmware/firmware_image.h"
#include "link/status_report.h"

namespace tavlin {

class TWritePRG_Base : public StatusReportThread {
 public:
  TWritePRG_Base(JobWindow& window, const JobEnvironment& env,
                 const KindLayout& layout, std::size_t image_bytes)
      : StatusReportThread(window, env),
        layout_(layout),
        image_bytes_(image_bytes) {}

  // When set, ShowFinish keeps the failure texts instead of the unplug
  // texts and the idle texts. ShowStatus clears it.
  bool Failed = false;
  bool WithSettings = false;  // settings present in the file and selected
  bool WithProgram = false;   // program present in the file and selected
  // The thread's own copy of the first bytes of the window's image (61960
  // for F149, 122632 for F2419); the rest stays zero.
  FirmwareImage Image;
  UnitKind ExpectedKind = 0;  // the window's CurrentKind at the start

  void Execute() final;

 protected:
  // How a run reached its end, for ShowFinish.
  enum class FinishKind {
    kAfterRun,      // the unit was connected or tried: 2000 ms pause,
                    // then idle texts unless Failed
    kWithoutWrite,  // nothing selected, so the unit was never
                    // connected: the failure texts stay, no pause
  };

  // Steps (window's thread).
  void ShowStart();
  void ShowStatus() override;
  void ShowFinish(FinishKind kind);

  // The variant's transfer on a connected bridge. Returns true when the
  // run ends with the finishing step (success, or a failure after which the
  // variant finishes), false when it ends without it.
  virtual bool Transfer(Bridge& bridge) = 0;
  // Runs the before_close hook and the closing command.
  void FinishTransfer(Bridge& bridge);
  // Publishes "Ошибка записи!" with `hint`.
  void PublishWriteFailure(const std::string& hint);
  // Start of a phase: the gauge back to 0 and the phase's hint, shown.
  void BeginPhase(const char* hint);

  const KindLayout& layout_;
  const std::size_t image_bytes_;
};

}  // namespace tavlin
