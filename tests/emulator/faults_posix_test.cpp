// The fault list reader against what only POSIX systems have: a named pipe
// and a device that never ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "emulator/faults.h"

namespace tavlin {
namespace {

TEST(FaultsParserTest, OnlyARegularFileIsRead) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) /
      ("faults_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "faults.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // This test holds the pipe's only writer end: a read that waits for the
  // end of the list is let go by closing it, so the test itself is bounded.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  for (const std::string& path :
       {fifo, dir.string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    auto loading =
        std::async(std::launch::async, [path] { return LoadFaultFile(path); });
    const bool ended =
        loading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!ended) {
      ::close(writer);
      ADD_FAILURE() << "reading the list did not end";
      return;  // /dev/zero would never end: do not wait for it
    }
    const FaultParseResult r = loading.get();
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error,
              "Список неисправностей не является обычным файлом: " + path);
  }
  ::close(writer);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavlin
