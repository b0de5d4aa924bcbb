// The main window: status lines, transfer and area buttons, the settings
// link, the file browser and the progress strip. It is the window the
// device search and the worker threads talk to (SearchWindow); workers
// reach it only through the synchronizer of its job environment.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/elided_label.h"
#include "app/gui/file_list_view.h"
#include "app/gui/melvo_link.h"
#include "app/gui/qt_synchronizer.h"
#include "firmware/browser.h"
#include "link/job_launchers.h"
#include "link/job_window.h"
#include "link/worker_thread.h"

namespace tavlin {

// What the window works with besides itself. The program passes the real
// clock, the bridge backend of --bridge and leaves the rest empty; tests
// inject a virtual clock, the emulated unit, in-place launchers and hooks
// in place of the modal dialogs.
struct MainWindowDeps {
  Clock* clock = nullptr;            // every pause of the search and jobs
  BridgeFactory* bridges = nullptr;  // the unit's bootloader link
  // Starts workers; nullptr: a ThreadLauncher of the window's own.
  JobLauncher* launcher = nullptr;
  // Hands steps to the window; nullptr: the window's QtSynchronizer.
  Synchronizer* sync = nullptr;
  // Folder of Tavlin.ini; "" means the current directory.
  std::string start_dir;
  // Volumes for the combo; empty: the system's mount table.
  std::function<std::vector<Volume>()> volumes;
  // SaveDialog_zarvel: chosen path, or nullopt when cancelled. Empty: the
  // real dialog.
  std::function<std::optional<std::string>(const std::string& folder)>
      save_dialog;
  // The save dialog for the whole areas of a failed read-out, with its
  // title. Empty: a QFileDialog with that title.
  std::function<std::optional<std::string>(const std::string& folder,
                                           const std::string& title)>
      partial_save_dialog;
  // An error message box. Empty: QMessageBox.
  std::function<void(const std::string& text)> error_box;
  // The question asked before closing under a running job. Empty: a
  // QMessageBox with Yes/No.
  std::function<bool(const std::string& text)> confirm_close;
  // Shows the unit settings dialog modally. Empty: exec() of the dialog
  // given by SetSettingsDialog.
  std::function<void()> settings_dialog;
};

class TForm_PU_Main : public QMainWindow, public SearchWindow {
  Q_OBJECT

 public:
  explicit TForm_PU_Main(const MainWindowDeps& deps, QWidget* parent = nullptr);
  ~TForm_PU_Main() override;

  // Form_BOIZarvel, created after the window (not owned).
  void SetSettingsDialog(QDialog* dialog) { settings_dialog_ = dialog; }

  // --- JobWindow ---
  void SetCmd(const std::string& text) override;
  void SetHint(const std::string& text) override;
  std::string Cmd() const override;
  std::string Hint() const override;
  void SetGaugeMax(int max) override;
  void SetGauge(int position) override;
  int Gauge() const override;
  void SetStatusPanelVisible(bool visible) override;
  bool StatusPanelVisible() const override;
  void SetSettingsLinkEnabled(bool enabled) override;
  bool SettingsLinkEnabled() const override;
  void RepaintMain() override;
  void SetUploadDown(bool down) override;
  bool UploadDown() const override;
  void SetReadDown(bool down) override;
  bool ReadDown() const override;
  bool ProgramSelected() const override;
  bool SettingsSelected() const override;
  const FirmwareImage& Image() const override { return image_; }
  UnitKind CurrentKind() const override { return current_kind_; }
  std::string WorkDir() const override { return work_dir_; }
  void ListFolder(const std::string& folder) override;
  std::optional<std::string> RunSaveDialog(
      const std::string& initial_folder) override;
  std::optional<std::string> RunPartialSaveDialog(
      const std::string& initial_folder, const std::string& title) override;
  void ShowErrorMessage(const std::string& text) override;

  // --- SearchWindow ---
  void SetTimerEnabled(bool enabled) override;
  bool TimerEnabled() const override;
  int SearchSeconds() const override { return search_seconds_; }
  void SetSearchSeconds(int seconds) override { search_seconds_ = seconds; }
  LoadResult LoadImage() override;
  void SetCurrentKind(UnitKind kind) override { current_kind_ = kind; }

  // --- Browser ---
  // Rebuilds the combo for `folder`, then ListFolder. WorkDir is the
  // caller's business.
  void ShowFolder(const std::string& folder);
  // Opens the folder of the firmware file `path` and selects the file as a
  // double click on it would (a file given at program start).
  void OpenFile(const std::string& path);
  std::string StartDir() const { return start_dir_; }
  std::string FilePath() const { return file_path_; }
  int SortColumn() const { return sort_column_; }
  // The comparison the list was sorted with, by SortColumn.
  int ListView_FileListCompare(int row1, int row2) const;

  // The environment workers run in (the window's synchronizer and the
  // cancellable clock and bridges).
  const JobEnvironment& Environment() const { return env_; }
  // Workers still running on threads of the window's launcher.
  int RunningJobs() const;

 public slots:
  void SpeedButton_UploadClick();
  void SpeedButton_ReadClick();
  void Label_MelvoClick();
  void Label_MelvoMouseEnter();
  void Label_MelvoMouseLeave();
  void Shape_MelvoMouseLeave();
  void BitBtn_vsIconClick();
  void BitBtn_vsListClick();
  void BitBtn_vsReportClick();
  void ComboBoxEx_DriverSelect();
  void ListView_FileListDblClick();
  void Timer_FindZarvelTimer();

 protected:
  // FormClose: asks before ending a running job, then writes Tavlin.ini.
  void closeEvent(QCloseEvent* event) override;

 private:
  // SaveDialog_zarvel with `title`.
  std::optional<std::string> RunSaveDialogTitled(
      const std::string& initial_folder, const std::string& title);
  void BuildControls();
  void ReadSettings();
  void WriteSettings();
  // Cancels running workers, drops their further steps and waits (events
  // flowing) until none is left.
  void EndJobs();
  // A strip left visible by a programming run that ended on a failure
  // belongs to no job: hide it and give the settings link back.
  void ClearStaleJobState();
  void ShowTexts(const char* cmd, const char* hint);
  // Handlers that fall inside a pause of the window's clock wait for its
  // end: the search tick and the close.
  void DeferUntilPauseEnds();
  void RunDeferredAfterPause();
  // True (and the click undone) when a worker runs.
  bool IgnoreTransferClick(QToolButton* button);

  MainWindowDeps deps_;
  QDialog* settings_dialog_ = nullptr;

  // Members of the window (narrow text is UTF-8 here).
  std::string start_dir_;
  std::string work_dir_;
  std::string file_path_;
  FirmwareImage image_;
  int search_seconds_ = 0;
  UnitKind current_kind_ = 0;
  int sort_column_ = 0;
  std::vector<ComboEntry> combo_entries_;

  // Job environment.
  CancelToken cancel_;
  std::unique_ptr<CancellableClock> cancellable_clock_;
  std::unique_ptr<CancellableBridgeFactory> cancellable_bridges_;
  std::unique_ptr<ThreadLauncher> own_launcher_;
  ThreadLauncher* thread_launcher_ = nullptr;  // own or injected, if any
  QtSynchronizer* qt_sync_ = nullptr;          // own, if used
  JobEnvironment env_;
  bool closed_ = false;
  bool ending_jobs_ = false;  // a close waits for the workers to end

  // Controls (owned by Qt's parent chain).
  QWidget* Panel_Main = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Label_Cmd = nullptr;
  QLabel* Label_Hint = nullptr;
  QLabel* Label_Info = nullptr;
  ElidedLabel* Label_FileName = nullptr;
  ElidedLabel* Label_Path = nullptr;
  QLabel* Label_Date = nullptr;
  QToolButton* SpeedButton_Upload = nullptr;
  QToolButton* SpeedButton_Read = nullptr;
  QToolButton* SpeedButton_PRG = nullptr;
  QToolButton* SpeedButton_SET = nullptr;
  MelvoShape* Shape_Melvo = nullptr;
  MelvoLabel* Label_Melvo = nullptr;
  QWidget* Panel_File = nullptr;
  QWidget* Panel_DriverList = nullptr;
  QComboBox* ComboBoxEx_Driver = nullptr;
  QToolButton* BitBtn_vsIcon = nullptr;
  QToolButton* BitBtn_vsList = nullptr;
  QToolButton* BitBtn_vsReport = nullptr;
  FileListView* ListView_FileList = nullptr;
  QWidget* Panel_Status = nullptr;
  QProgressBar* CGauge_Koder = nullptr;
  QTimer* Timer_FindZarvel = nullptr;
  QTimer* after_pause_ = nullptr;
  bool tick_deferred_ = false;
  // The whole hint (the label may show only its first line).
  std::string hint_text_;
  // The USB access advice has had its message box in this search.
  bool access_advice_shown_ = false;
  bool close_deferred_ = false;
};

}  // namespace tavlin

// The window class keeps its system name at global scope as well.
using tavlin::TForm_PU_Main;
