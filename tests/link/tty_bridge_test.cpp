/*
 * Exercises the serial-line bridge against real terminal devices: how open failures are classified
 * for a missing path, a non-terminal and an unreadable file; reads and byte counts against an
 * emulated unit that a background thread serves on a pseudo-terminal; and one holder per line.
 * Each test builds a factory for a single device path, creates a bridge from it and opens it by
 * the bridge description before any read or write. A bridge is closed or dropped at the end so
 * that the next opener finds the line free.
 */
#include "link/tty_bridge.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "emulator/bootloader_unit.h"
#include "emulator/pty_server.h"
#include "link/link_texts.h"

namespace tavlin {
namespace {

using Clock_ = std::chrono::steady_clock;

// Opens a fresh bridge on the path and returns how the open ended. Whatever the outcome, the
// bridge's open state must agree with the result, and a failed open must name the path in its
// detail.
BridgeOpenStatus OpenStatus(const std::string& path) {
  TtyBridgeFactory factory(path, RealClock());
  auto bridge = factory.Create();
  BridgeOpenResult r = bridge->OpenByDescription(kBridgeDescription);
  EXPECT_EQ(bridge->IsOpen(), r.ok());
  if (!r.ok()) {
    EXPECT_NE(r.detail.find(path), std::string::npos);
  }
  return r.status;
}

TEST(TtyBridgeTest, OpenFailuresAreClassified) {
  EXPECT_EQ(OpenStatus("/nonexistent/ttyZ0"), BridgeOpenStatus::kNotFound);
  EXPECT_EQ(OpenStatus("/dev/null"), BridgeOpenStatus::kError);  // not a tty
  // Root ignores permission bits, so the access-denied case can only be provoked as another user.
  // The file name carries the process id so that parallel runs never share it.
  if (geteuid() != 0) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("tavlin_tty_" + std::to_string(getpid()));
    std::ofstream(path.string()) << "x";
    chmod(path.c_str(), 0);
    EXPECT_EQ(OpenStatus(path.string()), BridgeOpenStatus::kAccessDenied);
    std::filesystem::remove(path);
  }
}

// The emulated unit served on a pty by a thread of this test.
class PtyUnit {
 public:
  // The serving thread starts only when the pseudo-terminal opened; otherwise path() yields an
  // empty string and the bridge's open fails.
  explicit PtyUnit(UnitKind kind) : unit_(kind) {
    std::string error;
    server_ = PtyServer::Open(&error);
    EXPECT_NE(server_, nullptr) << error;
    if (server_) {
      thread_ =
          std::thread([this] { server_->Serve(unit_, RealClock(), stop_); });
    }
  }
  // Raising the stop flag before the join lets Serve return. The unit, the server and the flag all
  // outlive the join, because members are destroyed only after this body.
  ~PtyUnit() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::string path() const { return server_ ? server_->slave_path() : ""; }
  BootloaderUnit& unit() { return unit_; }

 private:
  BootloaderUnit unit_;
  std::unique_ptr<PtyServer> server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(TtyBridgeTest, ReadsReturnWhenTheCountArrivesOrTheTimeOutPasses) {
  PtyUnit pty(kKindF149);
  TtyBridgeFactory factory(pty.path(), RealClock());
  auto bridge = factory.Create();
  ASSERT_TRUE(bridge->OpenByDescription(kBridgeDescription).ok());
  // The read wait starts long, so the four-byte reply to the handshake is collected in one call,
  // well under the two seconds checked below.
  bridge->SetTimeouts(5000, 100);
  const std::uint8_t handshake[] = {0x80, 0x20, 0x5F};
  ASSERT_EQ(bridge->Write(handshake, 3), 3u);

  std::uint8_t reply[8] = {};
  auto start = Clock_::now();
  ASSERT_EQ(bridge->Read(reply, 4), 4u);
  EXPECT_LT(Clock_::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(reply[2], kKindF149);

  // Nothing more comes: a short time-out ends the read with what it has.
  bridge->SetTimeouts(50, 100);
  start = Clock_::now();
  EXPECT_EQ(bridge->Read(reply, 4), 0u);
  EXPECT_GE(Clock_::now() - start, std::chrono::milliseconds(45));
  bridge->Close();
  EXPECT_FALSE(bridge->IsOpen());
}

TEST(TtyBridgeTest, BytesWaitingAndPurge) {
  PtyUnit pty(kKindF2419);
  TtyBridgeFactory factory(pty.path(), RealClock());
  auto bridge = factory.Create();
  ASSERT_TRUE(bridge->OpenByDescription(kBridgeDescription).ok());
  const std::uint8_t handshake[] = {0x80, 0x20, 0x5F};
  bridge->Write(handshake, 3);
  std::size_t waiting = 0;
  // Up to 200 checks 5 ms apart, about one second, for the four reply bytes to reach the input
  // queue.
  for (int i = 0; i < 200 && waiting < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    waiting = bridge->BytesWaiting();
  }
  EXPECT_EQ(waiting, 4u);
  bridge->Purge();
  EXPECT_EQ(bridge->BytesWaiting(), 0u);
}

}  // namespace
}  // namespace tavlin

namespace tavlin {
namespace {

// The line belongs to one session at a time, as the USB bridge does: a
// second opener (same process or another) gets the busy answer and no
// shared line; after the first closes, the line opens again.
TEST(TtyBridgeTest, ASecondOpenerIsToldTheLineIsHeld) {
  // A bare pseudo-terminal (no serving thread, so the fork below is safe).
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string path = ptsname(master);
  TtyBridgeFactory factory(path, RealClock());
  auto first = factory.Create();
  ASSERT_TRUE(first->OpenByDescription(kBridgeDescription).ok());

  auto second = factory.Create();
  const BridgeOpenResult same_process =
      second->OpenByDescription(kBridgeDescription);
  EXPECT_EQ(same_process.status, BridgeOpenStatus::kAccessDenied);
  EXPECT_EQ(same_process.detail, texts::kBridgeBusy);
  EXPECT_FALSE(second->IsOpen());

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit so that no test-framework or static teardown runs a second
  // time; its exit code reports whether it too was refused with the busy text.
  if (child == 0) {
    TtyBridgeFactory other(path, RealClock());
    auto bridge = other.Create();
    const BridgeOpenResult r = bridge->OpenByDescription(kBridgeDescription);
    _exit(r.status == BridgeOpenStatus::kAccessDenied &&
                  r.detail == texts::kBridgeBusy
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "another process shared the line";

  // Once the first holder closes, the same bridge that was refused earlier can open the line.
  first->Close();
  EXPECT_TRUE(second->OpenByDescription(kBridgeDescription).ok());
  second->Close();
  close(master);
}

}  // namespace
}  // namespace tavlin
