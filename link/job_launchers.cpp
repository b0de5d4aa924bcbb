#include "link/job_launchers.h"

#include <algorithm>
#include <thread>

namespace tavlin {
namespace {

// Longest uninterrupted piece of a cancellable sleep, milliseconds.
constexpr std::uint32_t kSleepSliceMs = 10;

// A bridge that passes everything through until the token is cancelled;
// from then on it is a dead line: nothing opens, nothing goes out, reads
// come back empty at once.
class CancellableBridge final : public ForwardingBridge {
 public:
  CancellableBridge(std::unique_ptr<Bridge> inner, const CancelToken& token)
      : ForwardingBridge(std::move(inner)), token_(token) {}

  BridgeOpenResult OpenByDescription(const std::string& description) override {
    if (token_.Cancelled()) {
      return {BridgeOpenStatus::kError, "Работа прервана."};
    }
    return ForwardingBridge::OpenByDescription(description);
  }
  void ResetDevice() override {
    if (!token_.Cancelled()) ForwardingBridge::ResetDevice();
  }
  void Purge() override {
    if (!token_.Cancelled()) ForwardingBridge::Purge();
  }
  void SetLatencyTimer(std::uint8_t ms) override {
    if (!token_.Cancelled()) ForwardingBridge::SetLatencyTimer(ms);
  }
  std::uint8_t GetLatencyTimer() override {
    return token_.Cancelled() ? 0 : ForwardingBridge::GetLatencyTimer();
  }
  void SetTimeouts(std::uint32_t read_ms, std::uint32_t write_ms) override {
    if (!token_.Cancelled()) ForwardingBridge::SetTimeouts(read_ms, write_ms);
  }
  std::size_t Write(const std::uint8_t* data, std::size_t count) override {
    return token_.Cancelled() ? 0 : ForwardingBridge::Write(data, count);
  }
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    return token_.Cancelled() ? 0 : ForwardingBridge::Read(buffer, count);
  }
  std::size_t BytesWaiting() override {
    return token_.Cancelled() ? 0 : ForwardingBridge::BytesWaiting();
  }
  // Releasing always goes through (inherited): the bridge must be free
  // afterwards.

 private:
  const CancelToken& token_;
};

}  // namespace

void InPlaceLauncher::Launch(std::unique_ptr<WorkerThread> worker) {
  worker->Execute();
  // `worker` goes out of scope here: the thread frees itself on return.
}

ThreadLauncher::~ThreadLauncher() { WaitAll(); }

void ThreadLauncher::Launch(std::unique_ptr<WorkerThread> worker) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++running_;
  }
  try {
    std::thread([this, job = std::move(worker)]() mutable {
      job->Execute();
      job.reset();
      // Notified under the lock: once running_ reaches 0 a waiter may
      // destroy the launcher, so nothing of it is touched after the unlock.
      std::lock_guard<std::mutex> lock(mutex_);
      --running_;
      done_.notify_all();
    }).detach();
  } catch (...) {
    // No thread could be made: the job never runs, and must not be waited
    // for when the window closes.
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    done_.notify_all();
    throw;
  }
}

int ThreadLauncher::Running() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

void ThreadLauncher::WaitAll() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return running_ == 0; });
}

void CancellableClock::SleepMs(std::uint32_t ms) {
  while (ms > 0 && !token_.Cancelled()) {
    const std::uint32_t slice = std::min(ms, kSleepSliceMs);
    inner_.SleepMs(slice);
    ms -= slice;
  }
}

std::unique_ptr<Bridge> CancellableBridgeFactory::Create() {
  std::unique_ptr<Bridge> inner = inner_.Create();
  if (!inner) return nullptr;
  return std::make_unique<CancellableBridge>(std::move(inner), token_);
}

void EndRunningJobs(CancelToken& token, const ThreadLauncher& launcher,
                    Clock& clock, const std::function<void()>& process_events) {
  token.Cancel();
  while (launcher.Running() > 0) {
    if (process_events) process_events();
    clock.SleepMs(1);
  }
}

}  // namespace tavlin
