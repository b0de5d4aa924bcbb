// termios backend of the settings link's serial port (Linux).
#include "settings/serial_port_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "link/clock.h"

namespace tavlin {
namespace {

struct BaudEntry {
  std::uint32_t baud;
  speed_t speed;
};
constexpr BaudEntry kBauds[] = {
    {9600, B9600},   {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

}  // namespace

bool ApplySerialLine(const SerialLine& line, termios* out) {
  termios& tio = *out;
  speed_t speed = 0;
  for (const auto& entry : kBauds) {
    if (entry.baud == line.baud) speed = entry.speed;
  }
  if (speed == 0) return false;
  // A tty starts in line mode with echo; the unit's frames are binary, so
  // the line is made raw (no echo, no translation, no software flow
  // control). Parity is generated but not checked on input.
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag |= line.data_bits == 7 ? CS7 : CS8;
  if (line.parity != Parity::kNone) tio.c_cflag |= PARENB;
  if (line.parity == Parity::kOdd) tio.c_cflag |= PARODD;
  if (line.stop_bits == StopBits::kTwo) tio.c_cflag |= CSTOPB;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  return true;
}

namespace {

class PosixSerialPort final : public SerialPort {
 public:
  explicit PosixSerialPort(Clock& clock) : clock_(clock) {}
  ~PosixSerialPort() override { Close(); }

  bool Open(const std::string& name) override {
    Close();
    fd_ = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
    // Only a character device can be a serial port: a file would keep the
    // requests and a pipe would hand them back as the unit's replies.
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISCHR(info.st_mode)) {
      Close();
      return false;
    }
    // The port is not shared, as with an exclusive open on Windows.
    ::ioctl(fd_, TIOCEXCL);
    return true;
  }

  bool SetLine(const SerialLine& line) override {
    termios tio{};
    if (fd_ < 0 || ::tcgetattr(fd_, &tio) != 0) return false;
    if (!ApplySerialLine(line, &tio)) return false;
    if (::tcsetattr(fd_, TCSANOW, &tio) == 0) return true;
    // A pseudo-terminal (the emulated unit's) has no wire and so no parity
    // bit: Linux drops PARENB from its settings and the C library then
    // reports the change as refused. Everything else taken, it is a usable
    // port; any other refusal is not.
    termios now{};
    if (::tcgetattr(fd_, &now) != 0) return false;
    const tcflag_t ignored = PARENB | PARODD;
    return (now.c_cflag & ~ignored) == (tio.c_cflag & ~ignored);
  }

  bool SetTimeouts(const SerialTimeouts& timeouts) override {
    timeouts_ = timeouts;
    return fd_ >= 0;
  }

  QueueCounts ClearErrors() override {
    QueueCounts counts;
    if (fd_ < 0) return counts;
    int in = 0, out = 0;
    if (::ioctl(fd_, FIONREAD, &in) == 0 && in > 0) counts.input = in;
    if (::ioctl(fd_, TIOCOUTQ, &out) == 0 && out > 0) counts.output = out;
    return counts;
  }

  void Purge() override {
    if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
  }

  std::size_t Write(const std::uint8_t* data, std::size_t count) override {
    const std::uint32_t total =
        timeouts_.write_total_constant_ms +
        timeouts_.write_total_multiplier_ms * static_cast<std::uint32_t>(count);
    return Transfer(const_cast<std::uint8_t*>(data), count, total, POLLOUT);
  }

  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    const std::uint32_t total =
        timeouts_.read_total_constant_ms +
        timeouts_.read_total_multiplier_ms * static_cast<std::uint32_t>(count);
    return Transfer(buffer, count, total, POLLIN);
  }

  void Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  bool IsOpen() const override { return fd_ >= 0; }

 private:
  // Moves `count` bytes within `total_ms`. Every wait is a poll bounded by
  // the time left, and a poll that times out ends the call, so the call
  // ends within the time-out even when the clock does not advance.
  std::size_t Transfer(std::uint8_t* data, std::size_t count,
                       std::uint32_t total_ms, short events) {
    if (fd_ < 0) return 0;
    const std::uint64_t deadline = clock_.NowMs() + total_ms;
    std::size_t done = 0;
    int idle_wakeups = 0;
    while (done < count) {
      const std::uint64_t now = clock_.NowMs();
      const int left = now >= deadline ? 0 : static_cast<int>(deadline - now);
      pollfd pfd{fd_, events, 0};
      const int ready = ::poll(&pfd, 1, left);
      if (ready == 0) break;
      if (ready < 0) {
        if (errno == EINTR && ++idle_wakeups < 16) continue;
        break;
      }
      const ssize_t n = events == POLLIN
                            ? ::read(fd_, data + done, count - done)
                            : ::write(fd_, data + done, count - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      // End of file, a hang-up or an error: nothing more will come.
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) break;
      if (++idle_wakeups >= 16 || left == 0) break;
    }
    return done;
  }

  Clock& clock_;
  int fd_ = -1;
  SerialTimeouts timeouts_;
};

}  // namespace

std::unique_ptr<SerialPort> MakePosixSerialPort(Clock& clock) {
  return std::make_unique<PosixSerialPort>(clock);
}

std::unique_ptr<SerialPort> MakeSystemSerialPort(Clock& clock) {
  return MakePosixSerialPort(clock);
}

}  // namespace tavlin
