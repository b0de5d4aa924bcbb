// The longest time each job can take when the unit goes quiet right after
// the handshake: "silent" (it takes every byte and never answers) and
// "stopped" (it takes no byte more: every write waits out its write
// time-out). Every wait runs on the virtual clock, so the table states the
// worst case of each job in time the operator would wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "link/treadprg_149.h"
#include "link/treadprg_2419.h"
#include "program/twriteprg_149.h"
#include "program/twriteprg_2419.h"
#include "tests/program/upload_outcome.h"

namespace tavlin {
namespace {

using testing::ArmUpload;
using testing::MakeImage;
using testing::WorkerRig;

enum class Job { kUpload, kRead };
enum class Quiet { kSilent, kStopped };

struct Case {
  const char* what;
  Job job;
  UnitKind kind;
  Quiet quiet;
  // The longest the job may take, from the search's start to its end.
  std::uint64_t limit_ms;
};

TEST(StoppedUnitTest, EveryJobEndsWithinItsTimeOuts) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) /
      ("stopped_unit_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The stated worst cases (the handshake itself takes a few milliseconds).
  // An upload into a stopped unit ends at the first write it does not take;
  // a silent one waits out each phase's replies. Nothing waits more than
  // the time-outs of the phase it is in.
  const Case cases[] = {
      // The first segment erase: its 12 s read or write time-out.
      {"upload F149, silent", Job::kUpload, kKindF149, Quiet::kSilent, 12100},
      {"upload F149, stopped", Job::kUpload, kKindF149, Quiet::kStopped, 12100},
      // Erase, erase check and program frame: each 100 polls of 100 ms, the
      // full gauge's 100 ms and the 20 s read of the reply.
      {"upload F2419, silent", Job::kUpload, kKindF2419, Quiet::kSilent, 90400},
      // The erase command's 20 s write time-out, then nothing more.
      {"upload F2419, stopped", Job::kUpload, kKindF2419, Quiet::kStopped,
       20100},
      // The first block: its 5 s read, or the 5 s write of its request
      // when stopped (a request the unit did not take is not waited for).
      {"read F149, silent", Job::kRead, kKindF149, Quiet::kSilent, 5100},
      {"read F149, stopped", Job::kRead, kKindF149, Quiet::kStopped, 5100},
      // The program stream's 12 s read, or its request's 5 s write.
      {"read F2419, silent", Job::kRead, kKindF2419, Quiet::kSilent, 12100},
      {"read F2419, stopped", Job::kRead, kKindF2419, Quiet::kStopped, 5100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkerRig rig(c.kind);
    const KindLayout& layout = c.kind == kKindF149 ? kF149Layout : kF2419Layout;
    if (c.job == Job::kUpload) {
      ArmUpload(rig, MakeImage(layout, true, true), c.kind, true, true);
    } else {
      rig.window.program_selected = true;
      rig.window.settings_selected = true;
      rig.window.read_down = true;
      rig.window.settings_link = false;
      rig.window.work_dir = dir.string();
      rig.window.save_answer = (dir / "out.zarvel").string();
    }
    // The handshake is answered; after it the unit goes quiet.
    auto answer = rig.unit.Responder();
    rig.link->responder = [answer, &rig](const std::vector<std::uint8_t>& w) {
      return rig.link->writes.empty() ? answer(w) : std::vector<std::uint8_t>{};
    };
    if (c.quiet == Quiet::kStopped) rig.link->writes_taken = 1;

    const std::uint64_t start = rig.clock.NowMs();
    if (c.job == Job::kUpload) {
      if (c.kind == kKindF149) {
        rig.Run<TWritePRG_149>();
      } else {
        rig.Run<TWritePRG_2419>();
      }
    } else if (c.kind == kKindF149) {
      rig.Run<TReadPRG_149>();
    } else {
      rig.Run<TReadPRG_2419>();
    }
    const std::uint64_t took = rig.clock.NowMs() - start;
    EXPECT_LE(took, c.limit_ms);
    EXPECT_FALSE(rig.link->open);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.zarvel"));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavlin
