#include "link/d2xx_bridge.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

#include "link/link_texts.h"

namespace tavlin {
namespace {

// One driver read waits at most this long, so the read time-out measured on
// our clock is kept to within a few milliseconds.
constexpr d2xx::Dword kReadSliceMs = 50;

// The driver library's calls, resolved once the library has been found.
struct D2xxCalls {
  d2xx::OpenExFn open_ex = nullptr;
  d2xx::ResetDeviceFn reset_device = nullptr;
  d2xx::PurgeFn purge = nullptr;
  d2xx::SetLatencyTimerFn set_latency_timer = nullptr;
  d2xx::GetLatencyTimerFn get_latency_timer = nullptr;
  d2xx::SetTimeoutsFn set_timeouts = nullptr;
  d2xx::WriteFn write = nullptr;
  d2xx::ReadFn read = nullptr;
  d2xx::GetQueueStatusFn get_queue_status = nullptr;
  d2xx::CloseFn close = nullptr;
  // The device list; may be missing from a library that serves the link.
  d2xx::CreateDeviceInfoListFn create_device_info_list = nullptr;
  d2xx::GetDeviceInfoDetailFn get_device_info_detail = nullptr;
};

template <typename Fn>
bool Resolve(HMODULE library, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(library, name)));
  return fn != nullptr;
}

// The calls of the driver library, or nullptr while it is not installed
// (or lacks one of the calls). A library that was not found is looked for
// again on the next open: the operator may install the driver while the
// search runs. A found library stays loaded for the life of the program.
const D2xxCalls* DriverCalls() {
  static std::mutex mutex;
  static D2xxCalls calls;
  static bool loaded = false;
  const std::lock_guard<std::mutex> lock(mutex);
  if (loaded) return &calls;
  HMODULE library = LoadLibraryA(d2xx::kLibraryName);
  if (library == nullptr) return nullptr;
  D2xxCalls found;
  if (!Resolve(library, "FT_OpenEx", found.open_ex) ||
      !Resolve(library, "FT_ResetDevice", found.reset_device) ||
      !Resolve(library, "FT_Purge", found.purge) ||
      !Resolve(library, "FT_SetLatencyTimer", found.set_latency_timer) ||
      !Resolve(library, "FT_GetLatencyTimer", found.get_latency_timer) ||
      !Resolve(library, "FT_SetTimeouts", found.set_timeouts) ||
      !Resolve(library, "FT_Write", found.write) ||
      !Resolve(library, "FT_Read", found.read) ||
      !Resolve(library, "FT_GetQueueStatus", found.get_queue_status) ||
      !Resolve(library, "FT_Close", found.close)) {
    FreeLibrary(library);
    return nullptr;
  }
  Resolve(library, "FT_CreateDeviceInfoList", found.create_device_info_list);
  Resolve(library, "FT_GetDeviceInfoDetail", found.get_device_info_detail);
  calls = found;
  loaded = true;
  return &calls;
}

class D2xxBridge final : public Bridge {
 public:
  explicit D2xxBridge(Clock& clock) : clock_(clock) {}
  ~D2xxBridge() override { Close(); }

  BridgeOpenResult OpenByDescription(const std::string& description) override {
    if (handle_ != nullptr) return {BridgeOpenStatus::kOk, ""};
    calls_ = DriverCalls();
    if (calls_ == nullptr) {
      return {BridgeOpenStatus::kNoDriver, texts::kUsbDriverMissing};
    }
    std::string name = description;  // the call takes a writable pointer
    d2xx::Handle handle = nullptr;
    const d2xx::Status status =
        calls_->open_ex(name.data(), d2xx::kOpenByDescription, &handle);
    if (status != d2xx::kOk || handle == nullptr) {
      return D2xxOpenFailure(status == d2xx::kOk ? d2xx::kDeviceNotFound
                                                 : status);
    }
    handle_ = handle;
    calls_->set_timeouts(handle_, kReadSliceMs, write_timeout_ms_);
    return {BridgeOpenStatus::kOk, ""};
  }

  void ResetDevice() override {
    if (handle_ != nullptr) calls_->reset_device(handle_);
  }

  void Purge() override {
    if (handle_ != nullptr) {
      calls_->purge(handle_, d2xx::kPurgeRx | d2xx::kPurgeTx);
    }
  }

  void SetLatencyTimer(std::uint8_t ms) override {
    if (handle_ != nullptr) calls_->set_latency_timer(handle_, ms);
  }

  std::uint8_t GetLatencyTimer() override {
    unsigned char ms = 0;
    if (handle_ != nullptr) calls_->get_latency_timer(handle_, &ms);
    return ms;
  }

  void SetTimeouts(std::uint32_t read_ms, std::uint32_t write_ms) override {
    read_timeout_ms_ = read_ms;
    write_timeout_ms_ = write_ms;
    if (handle_ != nullptr) {
      calls_->set_timeouts(handle_, kReadSliceMs, write_timeout_ms_);
    }
  }

  std::size_t Write(const std::uint8_t* data, std::size_t count) override {
    if (handle_ == nullptr || count == 0) return 0;
    d2xx::Dword written = 0;
    const d2xx::Status status =
        calls_->write(handle_, const_cast<std::uint8_t*>(data),
                      static_cast<d2xx::Dword>(count), &written);
    if (status != d2xx::kOk) return 0;
    return std::min<std::size_t>(written, count);
  }

  // The driver waits at most one slice per call; the whole read time-out is
  // measured on our clock, as on every other backend.
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    if (handle_ == nullptr) return 0;
    std::size_t got = 0;
    const std::uint64_t deadline = clock_.NowMs() + read_timeout_ms_;
    while (got < count) {
      d2xx::Dword n = 0;
      const d2xx::Status status = calls_->read(
          handle_, buffer + got, static_cast<d2xx::Dword>(count - got), &n);
      if (status != d2xx::kOk) break;  // the device went away
      got += std::min<std::size_t>(n, count - got);
      if (got == count || clock_.NowMs() >= deadline) break;
    }
    return got;
  }

  std::size_t BytesWaiting() override {
    if (handle_ == nullptr) return 0;
    d2xx::Dword waiting = 0;
    if (calls_->get_queue_status(handle_, &waiting) != d2xx::kOk) return 0;
    return waiting;
  }

  void Close() override {
    if (handle_ == nullptr) return;
    calls_->close(handle_);
    handle_ = nullptr;
  }

  bool IsOpen() const override { return handle_ != nullptr; }

 private:
  Clock& clock_;
  const D2xxCalls* calls_ = nullptr;
  d2xx::Handle handle_ = nullptr;
  std::uint32_t read_timeout_ms_ = 1000;
  std::uint32_t write_timeout_ms_ = 1000;
};

// A zero-terminated text of at most `size` bytes.
std::string TextOf(const char* buffer, std::size_t size) {
  return std::string(buffer, std::find(buffer, buffer + size, '\0'));
}

}  // namespace

std::optional<std::vector<D2xxDeviceInfo>> D2xxListDevices() {
  const D2xxCalls* calls = DriverCalls();
  if (calls == nullptr || calls->create_device_info_list == nullptr ||
      calls->get_device_info_detail == nullptr) {
    return std::nullopt;
  }
  d2xx::Dword count = 0;
  if (calls->create_device_info_list(&count) != d2xx::kOk) return std::nullopt;
  std::vector<D2xxDeviceInfo> devices;
  for (d2xx::Dword i = 0; i < count; ++i) {
    d2xx::Dword flags = 0, type = 0, id = 0, location = 0;
    char serial[d2xx::kSerialSize] = {};
    char description[d2xx::kDescriptionSize] = {};
    d2xx::Handle handle = nullptr;
    if (calls->get_device_info_detail(i, &flags, &type, &id, &location, serial,
                                      description, &handle) != d2xx::kOk) {
      continue;  // unplugged since the list was built
    }
    D2xxDeviceInfo d;
    d.vendor_id = (id >> d2xx::kIdVendorShift) & 0xFFFFu;
    d.product_id = id & 0xFFFFu;
    d.serial = TextOf(serial, sizeof serial);
    d.description = TextOf(description, sizeof description);
    d.location = location;
    d.opened = (flags & d2xx::kFlagOpened) != 0;
    devices.push_back(std::move(d));
  }
  return devices;
}

BridgeOpenResult D2xxOpenFailure(d2xx::Status status) {
  switch (status) {
    case d2xx::kDeviceNotFound:
      return {BridgeOpenStatus::kNotFound, texts::kBridgeNotFound};
    case d2xx::kDeviceNotOpened:
      // Present, but another program holds it.
      return {BridgeOpenStatus::kAccessDenied, texts::kBridgeBusy};
    default:
      return {BridgeOpenStatus::kError,
              texts::kUsbOpenError + std::to_string(status)};
  }
}

std::unique_ptr<Bridge> D2xxBridgeFactory::Create() {
  return std::make_unique<D2xxBridge>(clock_);
}

}  // namespace tavlin
