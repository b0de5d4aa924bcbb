// The status report a worker thread hands to the main window: the next
// texts of Label_Cmd and Label_Hint and the next gauge position, each with a
// flag that says it waits to be shown. The worker fills the members; the
// step ShowStatus runs on the window's thread (through Synchronize) while
// the worker waits, so the members need no lock.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "firmware/firmware_image.h"
#include "link/bootloader.h"
#include "link/worker_thread.h"

namespace tavlin {

class StatusReportThread : public WorkerThread {
 public:
  StatusReportThread(JobWindow& window, const JobEnvironment& env)
      : WorkerThread(window, env) {}

  // The report. Public under the names the window and the tests know.
  std::string CmdText;
  std::string HintText;
  int Percent = 0;
  bool CmdChanged = false;
  bool HintChanged = false;
  bool PercentChanged = false;

 protected:
  // Step: shows what is flagged and clears the flags (window's thread).
  virtual void ShowStatus();

  // Runs ShowStatus through Synchronize.
  void RunShowStatus();
  // Stores the given texts with their flags and runs ShowStatus.
  void PublishTexts(const std::optional<std::string>& cmd,
                    const std::optional<std::string>& hint);
  // Percent := p with its flag, then ShowStatus.
  void ReportProgress(int p);
  // As ReportProgress, but only when p differs from Percent.
  void ReportProgressIfChanged(int p);
  void ClearFlags();
  // Step part (window's thread): the window as a job starts: both status
  // lines, the gauge at 0 in its shown strip, the settings link disabled;
  // nothing of the report waits to be shown.
  void ShowJobStart(const std::string& cmd, const std::string& hint);

  // Creates a bridge, opens the session and checks the kind against
  // `expected`. On success the bridge is open and returned. On failure the
  // worker's texts of the failure class are published, the bridge is
  // released and nullptr returned.
  std::unique_ptr<Bridge> Connect(UnitKind expected);
};

// Closes a bridge when it goes out of scope: every path that opened the
// bridge releases it (Close is safe on a closed bridge).
class BridgeCloser {
 public:
  explicit BridgeCloser(Bridge* bridge) : bridge_(bridge) {}
  ~BridgeCloser() {
    if (bridge_ != nullptr) bridge_->Close();
  }
  BridgeCloser(const BridgeCloser&) = delete;
  BridgeCloser& operator=(const BridgeCloser&) = delete;

 private:
  Bridge* bridge_;
};

}  // namespace tavlin
