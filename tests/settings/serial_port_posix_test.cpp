// The termios backend on a pseudo-terminal: line settings, raw bytes both
// ways, queue counts, purge, and reads bounded by the 50 ms time-out.
#include "settings/serial_port_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "link/clock.h"

namespace tavlin {
namespace {

class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_path_ = ptsname(master_);
    // The master side of a pty echoes nothing of its own when raw.
    termios tio{};
    tcgetattr(master_, &tio);
    cfmakeraw(&tio);
    tcsetattr(master_, TCSANOW, &tio);
    port_ = MakePosixSerialPort(RealClock());
    ASSERT_TRUE(port_->Open(slave_path_));
    ASSERT_TRUE(port_->SetLine(SerialLine{}));
    ASSERT_TRUE(port_->SetTimeouts(SerialTimeouts{}));
  }
  void TearDown() override {
    if (port_) port_->Close();
    if (master_ >= 0) close(master_);
  }

  int master_ = -1;
  std::string slave_path_;
  std::unique_ptr<SerialPort> port_;
};

TEST(ApplySerialLineTest, RawEightEvenTwoAt115200) {
  termios tio{};
  // What a fresh tty looks like: line mode, echo, software flow control.
  tio.c_lflag = ICANON | ECHO | ISIG;
  tio.c_iflag = IXON | ICRNL;
  tio.c_oflag = OPOST | ONLCR;
  tio.c_cflag = CS7 | PARODD;
  ASSERT_TRUE(ApplySerialLine(SerialLine{}, &tio));
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_TRUE(tio.c_cflag & PARENB);
  EXPECT_FALSE(tio.c_cflag & PARODD);
  EXPECT_TRUE(tio.c_cflag & CSTOPB);
  EXPECT_TRUE(tio.c_cflag & CREAD);
  EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(tio.c_iflag & (IXON | ICRNL));
  EXPECT_FALSE(tio.c_oflag & OPOST);
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B115200));
  EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B115200));

  SerialLine odd_speed;
  odd_speed.baud = 12345;
  EXPECT_FALSE(ApplySerialLine(odd_speed, &tio));
}

TEST_F(PtyTest, OpenedPortIsRawAt115200) {
  // The slave's own settings, through a second descriptor (the exclusive
  // open does not hold against root, which the test may run as). A pty
  // keeps the speed and stop bits but forces eight bits without parity.
  const int fd = open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) GTEST_SKIP() << "port held exclusively";
  termios tio{};
  ASSERT_EQ(tcgetattr(fd, &tio), 0);
  close(fd);
  EXPECT_TRUE(tio.c_cflag & CSTOPB);
  EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO));
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B115200));
}

TEST_F(PtyTest, BytesPassUntranslatedBothWays) {
  const std::uint8_t frame[] = {0x80, 0x0D, 0x0A, 0x03, 0x11, 0x13, 0xFF};
  EXPECT_EQ(port_->Write(frame, sizeof frame), sizeof frame);
  std::uint8_t got[16] = {};
  std::size_t n = 0;
  while (n < sizeof frame) {
    const ssize_t r = read(master_, got + n, sizeof got - n);
    ASSERT_GT(r, 0);
    n += static_cast<std::size_t>(r);
  }
  EXPECT_EQ(0, std::memcmp(got, frame, sizeof frame));

  ASSERT_EQ(write(master_, frame, sizeof frame),
            static_cast<ssize_t>(sizeof frame));
  std::uint8_t back[7] = {};
  EXPECT_EQ(port_->Read(back, sizeof back), sizeof back);
  EXPECT_EQ(0, std::memcmp(back, frame, sizeof frame));
}

TEST_F(PtyTest, QueueCountsPurgeAndBoundedReads) {
  const std::uint8_t bytes[] = {1, 2, 3};
  ASSERT_EQ(write(master_, bytes, 3), 3);
  usleep(20000);  // let the pty move the bytes across
  EXPECT_EQ(port_->ClearErrors().input, 3u);
  port_->Purge();
  EXPECT_EQ(port_->ClearErrors().input, 0u);

  // Nothing comes: the read ends after its 50 ms, with what it has.
  ASSERT_EQ(write(master_, bytes, 2), 2);
  std::uint8_t buffer[4] = {};
  const std::uint64_t start = RealClock().NowMs();
  EXPECT_EQ(port_->Read(buffer, 4), 2u);
  const std::uint64_t took = RealClock().NowMs() - start;
  EXPECT_GE(took, 40u);
  EXPECT_LT(took, 500u);
  EXPECT_EQ(buffer[1], 2);
  EXPECT_EQ(buffer[2], 0);  // untouched

  // The other side goes away: reads end at once or at the time-out.
  close(master_);
  master_ = -1;
  EXPECT_EQ(port_->Read(buffer, 4), 0u);
  EXPECT_LT(RealClock().NowMs() - start, 1000u);
}

TEST(PosixSerialPortTest, MissingDeviceDoesNotOpen) {
  auto port = MakePosixSerialPort(RealClock());
  EXPECT_FALSE(port->Open("/nonexistent/ttyUSB9"));
  EXPECT_FALSE(port->IsOpen());
  std::uint8_t b[3] = {};
  EXPECT_EQ(port->Write(b, 3), 0u);
  EXPECT_EQ(port->Read(b, 3), 0u);
}

}  // namespace
}  // namespace tavlin
