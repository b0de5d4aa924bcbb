// The main window as the search tick and the worker threads see it. The Qt
// window implements it; the command line and the tests have their own.
// Every call runs on the window's thread: workers reach it only through
// their Synchronizer.
#pragma once

#include <optional>
#include <string>

#include "firmware/firmware_file.h"
#include "firmware/firmware_image.h"

namespace tavlin {

class JobWindow {
 public:
  virtual ~JobWindow() = default;

  // Label_Cmd / Label_Hint: set and repaint at once.
  virtual void SetCmd(const std::string& text) = 0;
  virtual void SetHint(const std::string& text) = 0;
  virtual std::string Cmd() const = 0;
  virtual std::string Hint() const = 0;

  // CGauge_Koder: range maximum and position (percent).
  virtual void SetGaugeMax(int max) = 0;
  virtual void SetGauge(int position) = 0;
  virtual int Gauge() const = 0;
  // Panel_Status, the strip that holds the gauge.
  virtual void SetStatusPanelVisible(bool visible) = 0;
  virtual bool StatusPanelVisible() const = 0;
  // Label_Melvo, the link to the unit settings dialog.
  virtual void SetSettingsLinkEnabled(bool enabled) = 0;
  virtual bool SettingsLinkEnabled() const = 0;
  // Repaints the header strip (Panel_Main) at once.
  virtual void RepaintMain() = 0;

  // Transfer buttons (down = armed or running) and area buttons.
  virtual void SetUploadDown(bool down) = 0;  // SpeedButton_Upload
  virtual bool UploadDown() const = 0;
  virtual void SetReadDown(bool down) = 0;  // SpeedButton_Read
  virtual bool ReadDown() const = 0;
  virtual bool ProgramSelected() const = 0;   // SpeedButton_PRG down
  virtual bool SettingsSelected() const = 0;  // SpeedButton_SET down

  // Members.
  virtual const FirmwareImage& Image() const = 0;
  virtual UnitKind CurrentKind() const = 0;
  virtual std::string WorkDir() const = 0;
  // Refills the file list with `folder` (the browser's ListFolder).
  virtual void ListFolder(const std::string& folder) = 0;

  // SaveDialog_zarvel with `initial_folder` and an empty name: the chosen
  // path, or nullopt when the operator cancelled.
  virtual std::optional<std::string> RunSaveDialog(
      const std::string& initial_folder) = 0;
  // The save dialog after a read-out that failed but kept some areas whole:
  // `title` says which area is missing from the file. A window without a
  // title of its own shows the plain dialog.
  virtual std::optional<std::string> RunPartialSaveDialog(
      const std::string& initial_folder, const std::string& title) {
    (void)title;
    return RunSaveDialog(initial_folder);
  }
  // A message box with an error text.
  virtual void ShowErrorMessage(const std::string& text) = 0;
};

// What the device search tick needs beyond the worker's view.
class SearchWindow : public JobWindow {
 public:
  // Timer_FindZarvel.
  virtual void SetTimerEnabled(bool enabled) = 0;
  virtual bool TimerEnabled() const = 0;
  virtual int SearchSeconds() const = 0;
  virtual void SetSearchSeconds(int seconds) = 0;
  // LoadImage: reads FilePath into Image and sets CurrentKind from the
  // file's first byte; on a file that cannot be opened nothing changes.
  virtual LoadResult LoadImage() = 0;
  virtual void SetCurrentKind(UnitKind kind) = 0;
};

}  // namespace tavlin
