// How a worker is started, and how the window ends the ones still running
// when it closes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "link/bridge.h"
#include "link/clock.h"
#include "link/worker_thread.h"

namespace tavlin {

// Runs the worker's body at once on the calling thread, then frees it
// (command line and most tests: steps run in place).
class InPlaceLauncher final : public JobLauncher {
 public:
  void Launch(std::unique_ptr<WorkerThread> worker) override;
};

// Starts each worker on a detached thread of its own; the worker is freed
// when its body returns. Running() tells how many are still going;
// WaitAll() returns when none is.
class ThreadLauncher final : public JobLauncher {
 public:
  ~ThreadLauncher() override;
  void Launch(std::unique_ptr<WorkerThread> worker) override;
  int Running() const;
  void WaitAll();

 private:
  mutable std::mutex mutex_;
  std::condition_variable done_;
  int running_ = 0;
};

// Set once when the window closes under a running job: from then on the
// worker's waits return at once and its link answers nothing, so the
// worker runs to its end within moments instead of its time-outs.
class CancelToken {
 public:
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_.load(); }

 private:
  std::atomic<bool> cancelled_{false};
};

// A clock whose sleeps end at once after cancellation. Long sleeps are taken
// in slices so that a cancel during a 20-second time-out ends it promptly.
class CancellableClock final : public Clock {
 public:
  CancellableClock(Clock& inner, const CancelToken& token)
      : inner_(inner), token_(token) {}
  void SleepMs(std::uint32_t ms) override;
  std::uint64_t NowMs() const override { return inner_.NowMs(); }

 private:
  Clock& inner_;
  const CancelToken& token_;
};

// Bridges that stop talking after cancellation: reads return nothing at
// once, opens fail, writes are dropped.
class CancellableBridgeFactory final : public BridgeFactory {
 public:
  CancellableBridgeFactory(BridgeFactory& inner, const CancelToken& token)
      : inner_(inner), token_(token) {}
  std::unique_ptr<Bridge> Create() override;
  std::string Spec() const override { return inner_.Spec(); }

 private:
  BridgeFactory& inner_;
  const CancelToken& token_;
};

// How the window closes under a running job: cancel `token` (the worker's
// clock and bridges stop waiting and talking), then keep running
// `process_events` until no worker is left, so that steps the worker hands
// to the window's thread are dealt with (the window's synchronizer drops
// them once cancelled). `clock` paces the polling.
void EndRunningJobs(CancelToken& token, const ThreadLauncher& launcher,
                    Clock& clock, const std::function<void()>& process_events);

}  // namespace tavlin
