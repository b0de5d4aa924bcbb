// A main window on a virtual clock and the emulated unit, with the modal
// dialogs replaced by recorders, in a temporary start folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/file_list_view.h"
#include "app/gui/tform_pu_main.h"
#include "app/gui/window_fonts.h"
#include "link/clock.h"
#include "link/job_launchers.h"
#include "link/sim_bridge.h"

namespace tavlin::testing {

// One application object for the whole test program (offscreen platform).
// It is never destroyed: at exit Qt's own statics may already be gone.
inline QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "test_app";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* created = new QApplication(argc, argv);
    EnsureTahoma();  // the fonts the program loads
    return created;
  }();
  return *app;
}

inline std::string ExamplesDir() {
  return std::string(TAVLIN_SOURCE_DIR) + "/examples";
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path,
                       const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tavlin_app_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    start_dir_ = pattern;
  }

  void TearDown() override {
    window_.reset();
    std::error_code ec;
    std::filesystem::remove_all(start_dir_, ec);
  }

  // Dependencies as the tests use them: in-place jobs unless a test clears
  // `launcher_in_place_` for the window's own threads and synchronizer.
  MainWindowDeps Deps() {
    MainWindowDeps deps;
    deps.clock = &clock_;
    deps.bridges = bridges_.get();
    if (launcher_in_place_) {
      deps.launcher = &in_place_launcher_;
      deps.sync = &in_place_sync_;
    }
    deps.start_dir = start_dir_;
    deps.volumes = [] { return std::vector<Volume>{{"/", DriveKind::kFixed}}; };
    deps.save_dialog = [this](const std::string& folder) {
      save_folders_.push_back(folder);
      return save_answer_;
    };
    deps.partial_save_dialog = [this](const std::string& folder,
                                      const std::string& title) {
      partial_save_titles_.push_back(title);
      save_folders_.push_back(folder);
      return save_answer_;
    };
    deps.error_box = [this](const std::string& text) {
      errors_.push_back(text);
    };
    deps.confirm_close = [this](const std::string& text) {
      questions_.push_back(text);
      return close_answer_;
    };
    deps.settings_dialog = [this] { ++settings_dialogs_; };
    return deps;
  }

  TForm_PU_Main& Open() {
    window_ = std::make_unique<TForm_PU_Main>(Deps());
    return *window_;
  }

  // A unit of `kind` behind the sim bridge (F149 unless changed).
  void UseUnit(UnitKind kind) {
    bridges_ = std::make_unique<SimBridgeFactory>(kind, clock_);
  }

  std::string IniPath() const { return start_dir_ + "/Tavlin.ini"; }

  template <class T>
  T* Find(const char* name) {
    return window_->findChild<T*>(name);
  }
  FileListView* List() { return Find<FileListView>("ListView_FileList"); }

  // Row of the list whose caption is `caption`, -1 when absent.
  int RowOf(const std::string& caption) {
    for (int row = 0; row < List()->Count(); ++row)
      if (List()->Item(row).caption == caption) return row;
    return -1;
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (int row = 0; row < List()->Count(); ++row)
      captions.push_back(List()->Item(row).caption);
    return captions;
  }
  // Selects the row of `caption` and double-clicks the list.
  void DoubleClick(const std::string& caption) {
    const int row = RowOf(caption);
    ASSERT_GE(row, 0) << caption;
    List()->SetCurrentRow(row);
    window_->ListView_FileListDblClick();
  }
  // A settings file naming `folder` (and view style `view`), then the
  // window: it opens on that folder.
  TForm_PU_Main& OpenIn(const std::string& folder, int view = 3) {
    WriteText(IniPath(),
              "[Настройки]\nВид списка файлов=" + std::to_string(view) +
                  "\nРабочая директория=" + folder + "\n");
    return Open();
  }

  std::string Text(const char* label) {
    return Find<QLabel>(label)->text().toStdString();
  }
  bool Checked(const char* button) {
    return Find<QAbstractButton>(button)->isChecked();
  }
  void Click(const char* button) { Find<QAbstractButton>(button)->click(); }

  VirtualClock clock_;
  std::unique_ptr<SimBridgeFactory> bridges_ =
      std::make_unique<SimBridgeFactory>(kKindF149, clock_);
  InPlaceLauncher in_place_launcher_;
  InPlaceSynchronizer in_place_sync_;
  bool launcher_in_place_ = true;
  std::string start_dir_;
  std::unique_ptr<TForm_PU_Main> window_;

  std::optional<std::string> save_answer_;
  std::vector<std::string> save_folders_;
  std::vector<std::string> partial_save_titles_;
  std::vector<std::string> errors_;
  std::vector<std::string> questions_;
  bool close_answer_ = true;
  int settings_dialogs_ = 0;
};

}  // namespace tavlin::testing
