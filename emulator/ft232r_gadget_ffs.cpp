// tavlin-gadget FFS_DIR TTY: the unit's FT232R bridge as a USB device of
// this machine's gadget stack (FunctionFS), its serial side on TTY (the
// pseudo-terminal of tavlin-sim). The chip's behaviour is Ft232rModel; this
// file only moves its requests and packets through FunctionFS.
//
// The gadget's device descriptor (ids, bcdDevice, product "USB Zarvel") is
// set through configfs by whoever binds it; here the interface: vendor
// class, bulk IN 0x81 and bulk OUT 0x02, 64-byte packets at full speed.
// Prints "ready" once the descriptors are written (the endpoints exist and
// the gadget may be bound to a device controller), then serves until killed.
#include <fcntl.h>
#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "emulator/ft232r_model.h"

namespace {

using tavlin::Ft232rModel;

struct __attribute__((packed)) InterfaceDescs {
  usb_interface_descriptor intf;
  usb_endpoint_descriptor_no_audio in;
  usb_endpoint_descriptor_no_audio out;
};

struct __attribute__((packed)) Descriptors {
  usb_functionfs_descs_head_v2 header;
  __le32 fs_count;
  __le32 hs_count;
  InterfaceDescs fs;
  InterfaceDescs hs;
};

InterfaceDescs Interface(std::uint16_t packet) {
  InterfaceDescs d{};
  d.intf.bLength = USB_DT_INTERFACE_SIZE;
  d.intf.bDescriptorType = USB_DT_INTERFACE;
  d.intf.bNumEndpoints = 2;
  d.intf.bInterfaceClass = USB_CLASS_VENDOR_SPEC;
  d.intf.bInterfaceSubClass = 0xFF;
  d.intf.bInterfaceProtocol = 0xFF;
  d.intf.iInterface = 1;
  for (auto* ep : {&d.in, &d.out}) {
    ep->bLength = USB_DT_ENDPOINT_SIZE;
    ep->bDescriptorType = USB_DT_ENDPOINT;
    ep->bmAttributes = USB_ENDPOINT_XFER_BULK;
    ep->wMaxPacketSize = packet;
  }
  d.in.bEndpointAddress = 1 | USB_DIR_IN;
  d.out.bEndpointAddress = 2 | USB_DIR_OUT;
  return d;
}

bool WriteDescriptors(int ep0) {
  Descriptors d{};
  d.header.magic = FUNCTIONFS_DESCRIPTORS_MAGIC_V2;
  d.header.length = sizeof d;
  // Every control request reaches us, those addressed to the device too:
  // the chip's vendor requests are.
  d.header.flags = FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_HAS_HS_DESC |
                   FUNCTIONFS_ALL_CTRL_RECIP;
  d.fs_count = 3;
  d.hs_count = 3;
  d.fs = Interface(64);
  d.hs = Interface(512);
  if (write(ep0, &d, sizeof d) != static_cast<ssize_t>(sizeof d)) return false;
  const char name[] = "USB Zarvel";
  std::vector<std::uint8_t> s(sizeof(usb_functionfs_strings_head) + 2 +
                              sizeof name);
  usb_functionfs_strings_head head{};
  head.magic = FUNCTIONFS_STRINGS_MAGIC;
  head.length = static_cast<__le32>(s.size());
  head.str_count = 1;
  head.lang_count = 1;
  std::memcpy(s.data(), &head, sizeof head);
  s[sizeof head] = 0x09;  // language 0x0409
  s[sizeof head + 1] = 0x04;
  std::memcpy(s.data() + sizeof head + 2, name, sizeof name);
  return write(ep0, s.data(), s.size()) == static_cast<ssize_t>(s.size());
}

std::uint64_t NowMs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

class Gadget {
 public:
  Gadget(int ep0, int ep_in, int ep_out, int tty)
      : ep0_(ep0), in_(ep_in), out_(ep_out), tty_(tty) {}

  void Run() {
    std::thread control([this] { Control(); });
    std::thread host_to_unit([this] { HostToUnit(); });
    UnitToHost();
    control.join();
    host_to_unit.join();
  }

 private:
  // ep0: setup requests go to the model; a request it does not know is
  // stalled (an I/O against the data phase's direction).
  void Control() {
    usb_functionfs_event events[4];
    for (;;) {
      const ssize_t n = read(ep0_, events, sizeof events);
      if (n <= 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return;
      }
      for (ssize_t i = 0; i < n / static_cast<ssize_t>(sizeof events[0]); ++i) {
        const usb_functionfs_event& e = events[i];
        if (e.type == FUNCTIONFS_ENABLE) enabled_ = true;
        if (e.type == FUNCTIONFS_DISABLE || e.type == FUNCTIONFS_UNBIND) {
          enabled_ = false;
        }
        if (e.type == FUNCTIONFS_SETUP) Setup(e.u.setup);
      }
    }
  }

  void Setup(const usb_ctrlrequest& r) {
    std::optional<std::vector<std::uint8_t>> reply;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reply = model_.Control(r.bRequestType, r.bRequest, r.wValue, r.wIndex,
                             r.wLength);
    }
    const bool in = (r.bRequestType & USB_DIR_IN) != 0;
    std::uint8_t scratch[256];
    if (!reply) {  // stall
      if (in) {
        (void)!read(ep0_, scratch, 0);
      } else {
        (void)!write(ep0_, scratch, 0);
      }
      return;
    }
    if (in) {
      (void)!write(ep0_, reply->data(), reply->size());
    } else {
      (void)!read(ep0_, scratch,
                  std::min<std::size_t>(r.wLength, sizeof scratch));
    }
  }

  // One packet per read, as the chip takes them: a read of more would wait
  // for a short packet, and a frame of whole packets (a 128-byte settings
  // block) would stay here until the next frame came.
  void HostToUnit() {
    std::uint8_t buffer[tavlin::kFt232rPacketSize];
    for (;;) {
      const ssize_t n = read(out_, buffer, sizeof buffer);
      if (n > 0) {
        (void)!write(tty_, buffer, static_cast<std::size_t>(n));
      } else if (n < 0 && errno != EINTR) {
        // Not enabled yet, or the host went away: wait for the next one.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  }

  // The serial side into the model, the model's packets to the host. A
  // packet is written when the model says so; the write returns when the
  // host took it (its IN token), which starts the latency timer again.
  void UnitToHost() {
    std::uint8_t buffer[4096];
    for (;;) {
      std::vector<std::uint8_t> packets;
      std::uint64_t next = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        packets = model_.TakeInPackets(NowMs());
        next = model_.NextInAt(NowMs());
      }
      if (!packets.empty() && enabled_) {
        // All packets in one write: one write per packet lets a slow
        // host miss the rest of its read slice.
        ssize_t n;
        do {
          n = write(in_, packets.data(), packets.size());
        } while (n < 0 && errno == EINTR);
        std::lock_guard<std::mutex> lock(mutex_);
        model_.MarkSent(NowMs());
        continue;
      }
      const std::uint64_t now = NowMs();
      pollfd p{tty_, POLLIN, 0};
      const int wait = static_cast<int>(
          std::min<std::uint64_t>(next > now ? next - now : 0, 50));
      if (poll(&p, 1, enabled_ ? wait : 50) > 0 && (p.revents & POLLIN)) {
        const ssize_t n = read(tty_, buffer, sizeof buffer);
        if (n > 0) {
          std::lock_guard<std::mutex> lock(mutex_);
          model_.FromSerial(buffer, static_cast<std::size_t>(n));
        }
      }
    }
  }

  int ep0_, in_, out_, tty_;
  std::mutex mutex_;
  Ft232rModel model_;
  std::atomic<bool> enabled_{false};
};

int OpenRawTty(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return -1;
  termios t{};
  if (tcgetattr(fd, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "tavlin-gadget FFS_DIR TTY\n");
    return 2;
  }
  const std::string ffs = argv[1];
  const int ep0 = open((ffs + "/ep0").c_str(), O_RDWR);
  if (ep0 < 0 || !WriteDescriptors(ep0)) {
    std::perror("functionfs ep0");
    return 1;
  }
  const int ep_in = open((ffs + "/ep1").c_str(), O_RDWR);
  const int ep_out = open((ffs + "/ep2").c_str(), O_RDWR);
  const int tty = OpenRawTty(argv[2]);
  if (ep_in < 0 || ep_out < 0 || tty < 0) {
    std::perror("endpoints or tty");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  Gadget(ep0, ep_in, ep_out, tty).Run();
  return 0;
}
