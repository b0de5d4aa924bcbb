// A window test that also watches the emulated unit: the command bytes it
// receives, the window's texts and the clock when the closing command
// arrives, the clock at the last frame, and injected faults in the fault list
// format.
#pragma once

#include <QAbstractButton>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator/faults.h"
#include "tests/app/window_fixture.h"

namespace tavlin::testing {

inline constexpr std::uint8_t kHandshakeCmd = 0x20;
inline constexpr std::uint8_t kClosingCmd = 0x22;
inline constexpr std::uint8_t kEraseProgramCmd = 0x24;  // F2419
inline constexpr std::uint8_t kEraseSegmentCmd = 0x2E;  // F149

class JobTest : public WindowTest {
 protected:
  // A fresh unit of `kind` with `faults` (fault list text) and the recorder.
  // The in-place worker runs on this thread, so the observer may look at the
  // window; it must not touch the factory (its lock is held).
  void UseWatchedUnit(UnitKind kind, const std::string& faults = "") {
    UseUnit(kind);
    const FaultParseResult parsed = ParseFaults(faults);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    for (const Fault& f : parsed.faults) bridges_->unit().faults().Add(f);
    commands_.clear();
    bridges_->unit().SetFrameObserver(
        [this](const std::vector<std::uint8_t>& frame) {
          if (frame.size() < 2) return;
          commands_.push_back(frame[1]);
          last_frame_ms_ = clock_.NowMs();
          if (frame[1] == kClosingCmd && window_ != nullptr) {
            cmd_at_closing_ = window_->Cmd();
            hint_at_closing_ = window_->Hint();
          }
        });
  }

  bool Received(std::uint8_t cmd) const {
    return std::find(commands_.begin(), commands_.end(), cmd) !=
           commands_.end();
  }

  // Sets the area buttons to the given state through clicks.
  void SelectAreas(bool program, bool settings) {
    if (Checked("SpeedButton_PRG") != program) Click("SpeedButton_PRG");
    if (Checked("SpeedButton_SET") != settings) Click("SpeedButton_SET");
  }

  // Names of the entries in `folder`, sorted.
  static std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<std::uint8_t> commands_;
  std::string cmd_at_closing_;
  std::string hint_at_closing_;
  std::uint64_t last_frame_ms_ = 0;
};

}  // namespace tavlin::testing
