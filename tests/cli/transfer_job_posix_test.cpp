// tavlin-cli read refuses OUT that only a POSIX system can offer: a named
// pipe, and a name longer than the file system takes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/cli/commands.h"
#include "app/cli/transfer_job.h"
#include "link/clock.h"
#include "link/sim_bridge.h"
#include "tests/cli/cli_fixture.h"

namespace tavlin::cli {
namespace {

TEST(CliJobPosix, OutThatIsAPipeOrTooLongIsAUsageError) {
  VirtualClock clock;
  SimBridgeFactory sim(kKindF149, clock, "sim:test");
  testing::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  struct Case {
    std::string out;
    std::string said;
  } cases[] = {
      {dir.File("fifo"), "это не обычный файл"},
      {dir.File(std::string(256, 'n')), "слишком длинное имя"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    std::ostringstream out, err;
    ReadOptions o;
    o.out = c.out;
    EXPECT_EQ(RunRead(o, JobIo{out, err, false, clock, sim}), kExitUsage);
    EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
  }
  EXPECT_TRUE(std::filesystem::is_fifo(dir.File("fifo")));
  EXPECT_EQ(sim.opens(), 0);
}

}  // namespace
}  // namespace tavlin::cli
