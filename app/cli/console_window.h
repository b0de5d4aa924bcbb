// The main window on a console, for tavlin-cli upload and read: the search
// tick and the worker threads drive it as they drive the Qt window. Every
// change of the two status lines is printed; the gauge is a progress bar.
// It also keeps what the command decides its outcome from.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/progress.h"
#include "link/job_window.h"

namespace tavlin::cli {

class ConsoleWindow final : public SearchWindow {
 public:
  ConsoleWindow(std::ostream& out, std::ostream& err, bool terminal);

  // Set up by the command before the search.
  std::string file_path;                 // what LoadImage reads (upload)
  bool program_selected = false;         // SpeedButton_PRG
  bool settings_selected = false;        // SpeedButton_SET
  std::optional<std::string> save_path;  // what the save dialog answers
  // The dialog after a failed read-out that kept some areas whole is
  // answered with save_path only when this is set (read --keep-complete).
  bool keep_complete = false;

  // The worker has been started: failures seen from here on are the job's.
  void BeginJob();
  bool JobStarted() const { return job_started_; }
  // A failure text was shown since BeginJob (or since the start when no job
  // has begun); the last such pair of texts.
  bool FailureSeen() const { return failure_seen_; }
  std::string LastFailure() const;
  // Label_Cmd texts shown since BeginJob.
  const std::vector<std::string>& JobCmds() const { return job_cmds_; }
  bool SaveAnswered() const { return save_answered_; }
  // The title of the dialog offered for the whole areas of a failed
  // read-out; empty when none was offered.
  const std::string& PartialSaveTitle() const { return partial_title_; }
  const std::vector<std::string>& Errors() const { return errors_; }

  // JobWindow.
  void SetCmd(const std::string& text) override;
  void SetHint(const std::string& text) override;
  std::string Cmd() const override { return cmd_; }
  std::string Hint() const override { return hint_; }
  void SetGaugeMax(int max) override;
  void SetGauge(int position) override;
  int Gauge() const override { return gauge_; }
  void SetStatusPanelVisible(bool visible) override;
  bool StatusPanelVisible() const override { return status_panel_; }
  void SetSettingsLinkEnabled(bool enabled) override { link_ = enabled; }
  bool SettingsLinkEnabled() const override { return link_; }
  void RepaintMain() override {}
  void SetUploadDown(bool down) override { upload_down_ = down; }
  bool UploadDown() const override { return upload_down_; }
  void SetReadDown(bool down) override { read_down_ = down; }
  bool ReadDown() const override { return read_down_; }
  bool ProgramSelected() const override { return program_selected; }
  bool SettingsSelected() const override { return settings_selected; }
  const FirmwareImage& Image() const override { return image_; }
  UnitKind CurrentKind() const override { return kind_; }
  std::string WorkDir() const override { return "."; }
  void ListFolder(const std::string&) override {}
  std::optional<std::string> RunSaveDialog(
      const std::string& initial_folder) override;
  std::optional<std::string> RunPartialSaveDialog(
      const std::string& initial_folder, const std::string& title) override;
  void ShowErrorMessage(const std::string& text) override;

  // SearchWindow.
  void SetTimerEnabled(bool enabled) override { timer_ = enabled; }
  bool TimerEnabled() const override { return timer_; }
  int SearchSeconds() const override { return seconds_; }
  void SetSearchSeconds(int seconds) override { seconds_ = seconds; }
  LoadResult LoadImage() override;
  void SetCurrentKind(UnitKind kind) override { kind_ = kind; }

 private:
  void Print(const std::string& text, const char* indent);

  std::ostream& out_;
  std::ostream& err_;
  ProgressPrinter progress_;
  std::string cmd_, hint_;
  int gauge_ = 0;
  int gauge_max_ = 100;
  bool status_panel_ = false;
  bool link_ = true;
  bool upload_down_ = false;
  bool read_down_ = false;
  bool timer_ = false;
  int seconds_ = 0;
  FirmwareImage image_;
  UnitKind kind_ = 0;

  bool job_started_ = false;
  bool failure_seen_ = false;
  std::string failure_cmd_, failure_hint_;
  std::vector<std::string> job_cmds_;
  bool save_answered_ = false;
  std::string partial_title_;
  std::vector<std::string> errors_;
};

// True when a status text reports a failure.
bool IsFailureText(const std::string& text);

}  // namespace tavlin::cli
