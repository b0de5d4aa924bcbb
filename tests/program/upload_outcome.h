// How a failed upload run leaves the window and the link: the table row and
// its check, shared by the tests of both programming threads.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/worker_rig.h"

namespace tavlin::testing {

// The window as the search tick leaves it when it starts a programming
// thread for a unit of `kind`.
inline void ArmUpload(WorkerRig& rig, const FirmwareImage& image, UnitKind kind,
                      bool prg, bool set) {
  rig.window.image = image;
  rig.window.current_kind = kind;
  rig.window.program_selected = prg;
  rig.window.settings_selected = set;
  rig.window.upload_down = true;
  rig.window.settings_link = false;
}

struct UploadOutcome {
  const char* what;
  std::function<void(WorkerRig&)> fault;
  std::string cmd;
  std::string hint;
  // Strip hidden, settings link enabled and upload button up, after the
  // 2000 ms finishing pause; otherwise the window stays as the run left it.
  bool restored;
  bool opened;
  int gauge;  // where the gauge stands at the end
};

// Runs `run` on a rig of `unit_kind` with the row's fault in place and
// checks what the row says. Nothing was completed in any row: neither the
// unplug request nor the idle texts show, and no closing command goes out.
inline void CheckUploadOutcome(const UploadOutcome& c, UnitKind unit_kind,
                               const std::function<void(WorkerRig&)>& run) {
  WorkerRig rig(unit_kind);
  c.fault(rig);
  run(rig);
  EXPECT_EQ(rig.window.cmd, c.cmd) << c.what;
  EXPECT_EQ(rig.window.hint, c.hint) << c.what;
  EXPECT_EQ(!rig.window.status_panel, c.restored) << c.what;
  EXPECT_EQ(rig.window.settings_link, c.restored) << c.what;
  EXPECT_EQ(!rig.window.upload_down, c.restored) << c.what;
  EXPECT_EQ(rig.window.gauge, c.gauge) << c.what;
  if (c.restored) {
    EXPECT_GE(rig.clock.NowMs(), 2000u) << c.what;
  }
  EXPECT_FALSE(Contains(rig.window.cmd_history, "Отключите USB!")) << c.what;
  EXPECT_FALSE(Contains(rig.window.cmd_history, "Файл открыт")) << c.what;
  EXPECT_FALSE(rig.link->LastWriteIsClosing()) << c.what;
  EXPECT_EQ(rig.link->opens, c.opened ? 1 : 0) << c.what;
  EXPECT_FALSE(rig.link->open) << c.what;
}

}  // namespace tavlin::testing
