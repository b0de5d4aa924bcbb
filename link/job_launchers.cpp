#include "link/job_launchers.h"

namespace tavlin {

void InPlaceLauncher::Launch(std::unique_ptr<WorkerThread> worker) {
  worker->Execute();
}

ThreadLauncher::~ThreadLauncher() { WaitAll(); }

void ThreadLauncher::Launch(std::unique_ptr<WorkerThread> worker) {
  // Filled in with the device search.
  worker->Execute();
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
  if (!token_.Cancelled()) inner_.SleepMs(ms);
}

std::unique_ptr<Bridge> CancellableBridgeFactory::Create() {
  return inner_.Create();
}

}  // namespace tavlin
