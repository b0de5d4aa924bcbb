// A main window for tests of the search tick and the worker threads: it
// records every change so a test can check the sequence the operator saw.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "firmware/firmware_file.h"
#include "link/job_window.h"

namespace tavlin::testing {

// Holds every window property in plain public fields that tests set or read directly; setters with
// a visible effect also append to a history vector.
class FakeWindow : public SearchWindow {
 public:
  // Current state, as the window would show it.
  std::string cmd = "Файл не выбран!";
  // Both text fields start with the window's no-file texts; neither start value is copied into the
  // history vectors.
  std::string hint =
      "Для прошивки БОИ Zarvel необходимо выбрать файл с кодом программы.";
  int gauge = 0;
  int gauge_max = 100;
  bool status_panel = false;
  bool settings_link = true;
  bool upload_down = false;
  bool read_down = false;
  bool program_selected = true;
  bool settings_selected = false;
  bool timer_enabled = false;
  int search_seconds = 0;
  // Returned by reference from Image(); LoadImage passes it to LoadImageFile to be filled.
  FirmwareImage image;
  UnitKind current_kind = 0;
  std::string work_dir = "/tmp";
  // Set by a test before calling LoadImage; it is the only path LoadImage reads.
  std::string file_path;  // what LoadImage reads

  // History.
  std::vector<std::string> cmd_history;
  std::vector<std::string> hint_history;
  std::vector<int> gauge_history;
  int repaints = 0;
  std::vector<std::string> listed_folders;
  std::vector<std::string> error_messages;
  int save_dialogs = 0;
  // Empty makes both dialogs answer as cancelled; one value answers every call to either dialog.
  std::optional<std::string> save_answer;  // what the save dialog returns
  // Titles of the dialogs offered for the whole areas of a failed read-out
  // (they answer save_answer too).
  std::vector<std::string> partial_save_titles;
  int load_calls = 0;

  // Updates the current text and appends it to the history, so a test can see both the latest
  // value and each intermediate one.
  void SetCmd(const std::string& text) override {
    cmd = text;
    cmd_history.push_back(text);
  }
  void SetHint(const std::string& text) override {
    hint = text;
    hint_history.push_back(text);
  }
  std::string Cmd() const override { return cmd; }
  std::string Hint() const override { return hint; }
  // The maximum keeps no history, unlike the position in SetGauge.
  void SetGaugeMax(int max) override { gauge_max = max; }
  void SetGauge(int position) override {
    gauge = position;
    gauge_history.push_back(position);
  }
  int Gauge() const override { return gauge; }
  void SetStatusPanelVisible(bool visible) override { status_panel = visible; }
  bool StatusPanelVisible() const override { return status_panel; }
  void SetSettingsLinkEnabled(bool enabled) override {
    settings_link = enabled;
  }
  bool SettingsLinkEnabled() const override { return settings_link; }
  // Only counts repaints; nothing is redrawn.
  void RepaintMain() override { ++repaints; }
  void SetUploadDown(bool down) override { upload_down = down; }
  bool UploadDown() const override { return upload_down; }
  void SetReadDown(bool down) override { read_down = down; }
  bool ReadDown() const override { return read_down; }
  bool ProgramSelected() const override { return program_selected; }
  bool SettingsSelected() const override { return settings_selected; }
  const FirmwareImage& Image() const override { return image; }
  UnitKind CurrentKind() const override { return current_kind; }
  std::string WorkDir() const override { return work_dir; }
  void ListFolder(const std::string& folder) override {
    listed_folders.push_back(folder);
  }
  // The argument is ignored; each call is counted and answers save_answer.
  std::optional<std::string> RunSaveDialog(const std::string&) override {
    ++save_dialogs;
    return save_answer;
  }
  // Records only the title, in call order, and does not count toward save_dialogs.
  std::optional<std::string> RunPartialSaveDialog(
      const std::string&, const std::string& title) override {
    partial_save_titles.push_back(title);
    return save_answer;
  }
  void ShowErrorMessage(const std::string& text) override {
    error_messages.push_back(text);
  }
  void SetTimerEnabled(bool enabled) override { timer_enabled = enabled; }
  bool TimerEnabled() const override { return timer_enabled; }
  int SearchSeconds() const override { return search_seconds; }
  void SetSearchSeconds(int seconds) override { search_seconds = seconds; }
  // Counts the call; current_kind takes the file's kind for every status except kCannotOpen, so a
  // file that opens but fails to load still changes it.
  LoadResult LoadImage() override {
    ++load_calls;
    LoadResult r = LoadImageFile(file_path, image);
    if (r.status != LoadStatus::kCannotOpen) current_kind = r.kind;
    return r;
  }
  void SetCurrentKind(UnitKind kind) override { current_kind = kind; }
};

}  // namespace tavlin::testing
