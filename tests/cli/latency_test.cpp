// --latency: the bridge's latency timer of upload and read.
#include <gtest/gtest.h>

#include <sstream>

#include "app/cli/commands.h"
#include "app/cli/link_setup.h"

namespace tavlin::cli {
namespace {

// The link procedure sets the unit's 16 ms; the operator's value is what
// reaches the bridge, through the trace decorator too.
TEST(TavlinCliLatency, TheOperatorsValueReachesTheBridge) {
  for (bool trace : {false, true}) {
    for (int ms : {1, 2, kCliLatencyMs, 255}) {
      LinkOptions options;
      options.bridge = "sim:f149";
      options.virtual_clock = true;
      options.trace = trace;
      options.latency_ms = ms;
      Link link;
      std::ostringstream err;
      ASSERT_EQ(MakeLink(options, link, err), kExitOk) << err.str();
      auto bridge = link.bridges().Create();
      bridge->SetLatencyTimer(16);
      EXPECT_EQ(bridge->GetLatencyTimer(), ms) << "trace " << trace;
    }
  }
}

TEST(TavlinCliLatency, OutOfRangeIsAUsageError) {
  for (const char* value : {"0", "256", "-1", "x"}) {
    CLI::App app;
    int exit_code = -1;
    AddUploadCommand(app, &exit_code);
    std::vector<std::string> args = {"2", "--latency", "upload.zarvel",
                                     "upload"};
    args[0] = value;
    EXPECT_THROW(app.parse(args), CLI::ParseError) << value;
    EXPECT_EQ(exit_code, -1);
  }
}

}  // namespace
}  // namespace tavlin::cli
