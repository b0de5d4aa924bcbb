// Starting workers in place and on threads, and ending them when the window
// closes under a running job.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "link/job_launchers.h"
#include "tests/support/fake_window.h"

namespace tavlin {
namespace {

// A worker whose body is a test's function; it tells when it is freed.
class LambdaWorker final : public WorkerThread {
 public:
  LambdaWorker(JobWindow& w, const JobEnvironment& env,
               std::function<void(LambdaWorker&)> body,
               std::atomic<bool>* freed)
      : WorkerThread(w, env), body_(std::move(body)), freed_(freed) {}
  ~LambdaWorker() override { *freed_ = true; }
  void Execute() override { body_(*this); }
  void Step(const std::function<void()>& step) { Synchronize(step); }
  const JobEnvironment& env() const { return env_; }

 private:
  std::function<void(LambdaWorker&)> body_;
  std::atomic<bool>* freed_;
};

TEST(InPlaceLauncher, RunsTheBodyAtOnceAndFreesTheWorker) {
  testing::FakeWindow window;
  InPlaceSynchronizer sync;
  JobEnvironment env;
  env.sync = &sync;
  std::atomic<bool> freed{false};
  bool ran = false;
  InPlaceLauncher launcher;
  launcher.Launch(std::make_unique<LambdaWorker>(
      window, env,
      [&](LambdaWorker& w) {
        w.Step([&] { window.SetCmd("шаг"); });
        ran = true;
      },
      &freed));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(freed);
  EXPECT_EQ(window.cmd, "шаг");
}

TEST(ThreadLauncher, TracksRunningWorkersAndFreesEachWhenItEnds) {
  testing::FakeWindow window;
  InPlaceSynchronizer sync;
  JobEnvironment env;
  env.sync = &sync;
  ThreadLauncher launcher;
  std::promise<void> go;
  std::shared_future<void> go_f = go.get_future().share();
  std::atomic<bool> freed_a{false}, freed_b{false};
  std::atomic<int> started{0};
  auto body = [&](LambdaWorker&) {
    ++started;
    go_f.wait();
  };
  launcher.Launch(std::make_unique<LambdaWorker>(window, env, body, &freed_a));
  launcher.Launch(std::make_unique<LambdaWorker>(window, env, body, &freed_b));
  EXPECT_EQ(launcher.Running(), 2);
  EXPECT_FALSE(freed_a);
  go.set_value();
  launcher.WaitAll();
  EXPECT_EQ(launcher.Running(), 0);
  EXPECT_EQ(started, 2);
  EXPECT_TRUE(freed_a);
  EXPECT_TRUE(freed_b);
}

TEST(CancellableClock, SleepsPassThroughUntilCancelledThenEndAtOnce) {
  VirtualClock inner;
  CancelToken token;
  CancellableClock clock(inner, token);
  clock.SleepMs(20000);
  clock.SleepMs(5);
  EXPECT_EQ(clock.NowMs(), 20005u);
  token.Cancel();
  clock.SleepMs(20000);
  EXPECT_EQ(clock.NowMs(), 20005u);
}

// A line that answers every write with its bytes plus one, and logs what
// reached it.
struct EchoLine {
  std::vector<std::uint8_t> written;
  std::vector<std::uint8_t> pending;
  int opens = 0;
  bool open = false;
};

class EchoBridge final : public Bridge {
 public:
  explicit EchoBridge(EchoLine& l) : l_(l) {}
  BridgeOpenResult OpenByDescription(const std::string&) override {
    ++l_.opens;
    l_.open = true;
    return {BridgeOpenStatus::kOk, ""};
  }
  void ResetDevice() override {}
  void Purge() override {}
  void SetLatencyTimer(std::uint8_t) override {}
  std::uint8_t GetLatencyTimer() override { return 16; }
  void SetTimeouts(std::uint32_t, std::uint32_t) override {}
  std::size_t Write(const std::uint8_t* d, std::size_t n) override {
    for (std::size_t i = 0; i < n; ++i) {
      l_.written.push_back(d[i]);
      l_.pending.push_back(static_cast<std::uint8_t>(d[i] + 1));
    }
    return n;
  }
  std::size_t Read(std::uint8_t* b, std::size_t n) override {
    std::size_t k = std::min(n, l_.pending.size());
    std::copy(l_.pending.begin(), l_.pending.begin() + k, b);
    l_.pending.erase(l_.pending.begin(), l_.pending.begin() + k);
    return k;
  }
  std::size_t BytesWaiting() override { return l_.pending.size(); }
  void Close() override { l_.open = false; }
  bool IsOpen() const override { return l_.open; }

 private:
  EchoLine& l_;
};

class EchoFactory final : public BridgeFactory {
 public:
  explicit EchoFactory(EchoLine& l) : l_(l) {}
  std::unique_ptr<Bridge> Create() override {
    return std::make_unique<EchoBridge>(l_);
  }
  std::string Spec() const override { return "echo"; }

 private:
  EchoLine& l_;
};

TEST(CancellableBridgeFactory, PassesThroughUntilCancelledThenTheLineIsDead) {
  EchoLine line;
  EchoFactory inner(line);
  CancelToken token;
  CancellableBridgeFactory factory(inner, token);
  EXPECT_EQ(factory.Spec(), "echo");

  std::unique_ptr<Bridge> bridge = factory.Create();
  ASSERT_TRUE(bridge->OpenByDescription(kBridgeDescription).ok());
  const std::uint8_t out[] = {1, 2, 3};
  EXPECT_EQ(bridge->Write(out, 3), 3u);
  EXPECT_EQ(bridge->BytesWaiting(), 3u);
  std::uint8_t in[3] = {};
  EXPECT_EQ(bridge->Read(in, 2), 2u);
  EXPECT_EQ(in[0], 2);
  EXPECT_EQ(in[1], 3);

  token.Cancel();
  // The byte still queued is not handed out, the write does not reach the
  // line, and neither this bridge nor a new one opens.
  in[0] = 0xAA;
  EXPECT_EQ(bridge->Read(in, 1), 0u);
  EXPECT_EQ(in[0], 0xAA);
  EXPECT_EQ(bridge->BytesWaiting(), 0u);
  EXPECT_EQ(bridge->Write(out, 3), 0u);
  EXPECT_EQ(line.written.size(), 3u);
  std::unique_ptr<Bridge> later = factory.Create();
  BridgeOpenResult open = later->OpenByDescription(kBridgeDescription);
  EXPECT_FALSE(open.ok());
  EXPECT_FALSE(open.detail.empty());
  EXPECT_EQ(line.opens, 1);
  // Releasing still goes through, so the bridge is free afterwards.
  bridge->Close();
  EXPECT_FALSE(line.open);
}

// The window's thread as the GUI has it: steps are queued to it and the
// worker waits until they have run. After the window starts closing it
// drops steps instead, so a worker never waits on a window that is going.
class QueuedSynchronizer final : public Synchronizer {
 public:
  explicit QueuedSynchronizer(const CancelToken& token) : token_(token) {}
  void Run(const std::function<void()>& step) override {
    std::promise<void> done;
    std::future<void> f = done.get_future();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (token_.Cancelled()) return;
      queue_.push_back([&] {
        step();
        done.set_value();
      });
    }
    // A step queued just before cancellation is still run (or dropped) by
    // ProcessEvents.
    f.wait();
  }
  // The event loop's share: runs (or, once closing, drops) queued steps.
  void ProcessEvents() {
    std::deque<std::function<void()>> q;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      q.swap(queue_);
    }
    for (auto& s : q) s();
  }

 private:
  const CancelToken& token_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

TEST(EndRunningJobs, WindowClosesUnderAWorkerStuckInLongTimeOuts) {
  testing::FakeWindow window;
  CancelToken token;
  QueuedSynchronizer sync(token);
  CancellableClock clock(RealClock(), token);
  EchoLine line;
  EchoFactory inner(line);
  CancellableBridgeFactory bridges(inner, token);
  JobEnvironment env;
  env.sync = &sync;
  env.clock = &clock;
  env.bridges = &bridges;

  std::atomic<bool> freed{false};
  std::atomic<int> steps_after_close{0};
  std::atomic<bool> closing{false};
  std::promise<void> first_step_ran;
  ThreadLauncher launcher;
  // A worker that would show a step, then wait out ten 20-second time-outs
  // while talking to the unit, showing a step after each.
  launcher.Launch(std::make_unique<LambdaWorker>(
      window, env,
      [&](LambdaWorker& w) {
        w.Step([&] { window.SetCmd("Считывание БОИ..."); });
        first_step_ran.set_value();
        std::unique_ptr<Bridge> b = w.env().bridges->Create();
        b->OpenByDescription(kBridgeDescription);
        for (int i = 0; i < 10; ++i) {
          w.env().clock->SleepMs(20000);
          std::uint8_t frame[3] = {0x80, 0x2A, 0x55};
          b->Write(frame, 3);
          w.Step([&] {
            if (closing) ++steps_after_close;
            window.SetHint("шаг");
          });
        }
        b->Close();
      },
      &freed));

  std::future<void> f = first_step_ran.get_future();
  while (f.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
    sync.ProcessEvents();
  EXPECT_EQ(window.cmd, "Считывание БОИ...");
  EXPECT_EQ(launcher.Running(), 1);

  closing = true;
  const std::uint64_t start = RealClock().NowMs();
  EndRunningJobs(token, launcher, RealClock(), [&] { sync.ProcessEvents(); });
  EXPECT_EQ(launcher.Running(), 0);
  EXPECT_TRUE(freed);
  EXPECT_EQ(steps_after_close, 0);
  EXPECT_TRUE(line.written.empty());  // nothing reached the unit after close
  EXPECT_FALSE(line.open);
  // Far below the first 20-second time-out it was waiting on.
  EXPECT_LT(RealClock().NowMs() - start, 5000u);
}

}  // namespace
}  // namespace tavlin
