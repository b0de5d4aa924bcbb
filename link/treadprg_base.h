// What the two read-out threads share: taking the area buttons, the
// finishing step with the save dialog, and the failure exit.
#pragma once

#include <string>

#include "firmware/firmware_image.h"
#include "link/status_report.h"

namespace tavlin {

class TReadPRG_Base : public StatusReportThread {
 public:
  TReadPRG_Base(JobWindow& window, const JobEnvironment& env,
                const KindLayout& layout)
      : StatusReportThread(window, env), layout_(layout) {}

  bool WithSettings = false;  // SpeedButton_SET down at the start
  bool WithProgram = false;   // SpeedButton_PRG down at the start
  // The file being assembled, in the layout of a program + settings file.
  FirmwareImage Image;
  // Areas that arrived whole.
  bool ProgramComplete = false;
  bool SettingsComplete = false;

  void Execute() final;

 protected:
  // Steps (window's thread).
  void ShowStart();
  // `failed`: the read-out did not complete; the failure texts stay on
  // screen. An area that did not arrive whole is never written (it would
  // look whole with zeros where data is missing); when a selected area did
  // arrive whole, the save dialog is offered for the whole areas only,
  // titled with what is missing, so minutes of reading are not lost.
  void ShowFinish(bool failed);

  // The variant's phases on an open bridge; false after a read failure,
  // whose texts have been published.
  virtual bool ReadProgram(Bridge& bridge) = 0;
  virtual bool ReadSettings(Bridge& bridge) = 0;
  // The variant's closing: time-outs as it leaves them, closing command.
  virtual void SendClosing(Bridge& bridge) = 0;

  // The start of a phase: its header marks are set before its first read,
  // its hint is shown with the gauge at 0.
  void BeginProgramPhase();
  void BeginSettingsPhase();

  // Publishes "Ошибка чтения!" with `hint`.
  void PublishReadFailure(const std::string& hint);

  const KindLayout& layout_;
};

}  // namespace tavlin
