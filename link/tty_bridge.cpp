#include "link/tty_bridge.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link/link_texts.h"

namespace tavlin {
namespace {

// Raw 8N1: every byte value passes unchanged (no CR/LF mapping, no XON/XOFF,
// no echo), no modem lines or flow control, reads never block in the driver.
bool MakeRaw(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB | PARENB | CSIZE);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, B115200);
  cfsetospeed(&tio, B115200);
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

class TtyBridge final : public Bridge {
 public:
  TtyBridge(std::string path, Clock& clock)
      : path_(std::move(path)), clock_(clock) {}
  ~TtyBridge() override { Close(); }

  BridgeOpenResult OpenByDescription(const std::string&) override {
    BridgeOpenResult result;
    if (fd_ >= 0) {
      result.status = BridgeOpenStatus::kOk;
      return result;
    }
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      const int err = errno;
      if (err == EBUSY) {
        // Held in exclusive mode by another opener.
        result.status = BridgeOpenStatus::kAccessDenied;
        result.detail = texts::kBridgeBusy;
      } else if (err == ENOENT || err == ENODEV || err == ENXIO) {
        result.status = BridgeOpenStatus::kNotFound;
        result.detail = texts::kTtyNotFound + path_;
      } else if (err == EACCES || err == EPERM) {
        result.status = BridgeOpenStatus::kAccessDenied;
        result.detail = texts::kTtyAccessDenied + path_;
      } else {
        result.status = BridgeOpenStatus::kError;
        result.detail =
            texts::kTtyOpenError + path_ + " (" + std::strerror(err) + ")";
      }
      return result;
    }
    // The line is ours alone, as the USB bridge is: an advisory lock that
    // every Tavlin opener takes (it holds for root as well), and the
    // terminal's exclusive mode against other programs. A second session on
    // the same line would mix its frames into the first one's.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(fd_);
      fd_ = -1;
      if (err == EWOULDBLOCK) {
        result.status = BridgeOpenStatus::kAccessDenied;
        result.detail = texts::kBridgeBusy;
      } else {
        result.status = BridgeOpenStatus::kError;
        result.detail =
            texts::kTtyOpenError + path_ + " (" + std::strerror(err) + ")";
      }
      return result;
    }
    if (!MakeRaw(fd_)) {
      const int err = errno;
      ::close(fd_);
      fd_ = -1;
      result.status = BridgeOpenStatus::kError;
      result.detail =
          texts::kTtyOpenError + path_ + " (" + std::strerror(err) + ")";
      return result;
    }
    ::ioctl(fd_, TIOCEXCL);
    result.status = BridgeOpenStatus::kOk;
    return result;
  }

  void ResetDevice() override {}
  void Purge() override {
    if (fd_ >= 0) tcflush(fd_, TCIOFLUSH);
  }
  void SetLatencyTimer(std::uint8_t ms) override { latency_ = ms; }
  std::uint8_t GetLatencyTimer() override { return latency_; }
  void SetTimeouts(std::uint32_t read_ms, std::uint32_t write_ms) override {
    read_timeout_ms_ = read_ms;
    write_timeout_ms_ = write_ms;
  }

  std::size_t Write(const std::uint8_t* data, std::size_t count) override {
    if (fd_ < 0) return 0;
    // The device takes what fits; the rest waits for room until the write
    // time-out. A short time-out still lets a whole frame out as long as the
    // device keeps taking bytes.
    std::size_t sent = 0;
    std::uint64_t deadline = clock_.NowMs() + write_timeout_ms_;
    while (sent < count) {
      const ssize_t n = ::write(fd_, data + sent, count - sent);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        deadline = clock_.NowMs() + write_timeout_ms_;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) break;
      if (!WaitFor(POLLOUT, deadline)) break;
    }
    return sent;
  }

  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    if (fd_ < 0) return 0;
    std::size_t got = 0;
    const std::uint64_t deadline = clock_.NowMs() + read_timeout_ms_;
    while (got < count) {
      const ssize_t n = ::read(fd_, buffer + got, count - got);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) break;  // EIO: the other side hung up
      if (!WaitFor(POLLIN, deadline)) break;
    }
    return got;
  }

  std::size_t BytesWaiting() override {
    if (fd_ < 0) return 0;
    int n = 0;
    if (ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return 0;
    return static_cast<std::size_t>(n);
  }

  void Close() override {
    if (fd_ < 0) return;
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
  }
  bool IsOpen() const override { return fd_ >= 0; }

 private:
  // Waits until `events` or the deadline; false on time-out or hang-up.
  bool WaitFor(short events, std::uint64_t deadline) {
    const std::uint64_t now = clock_.NowMs();
    if (now >= deadline) return false;
    pollfd p{fd_, events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(deadline - now));
    if (r <= 0) return r < 0 && errno == EINTR;
    // A hung-up pty reports POLLIN as well, with reads that return 0.
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
    return (p.revents & events) != 0;
  }

  std::string path_;
  Clock& clock_;
  int fd_ = -1;
  std::uint8_t latency_ = 16;
  std::uint32_t read_timeout_ms_ = 1000;
  std::uint32_t write_timeout_ms_ = 1000;
};

}  // namespace

std::unique_ptr<Bridge> TtyBridgeFactory::Create() {
  return std::make_unique<TtyBridge>(path_, clock_);
}

}  // namespace tavlin
