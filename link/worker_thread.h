// Worker threads of the transfer jobs and how they reach the window.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "link/bridge.h"
#include "link/clock.h"
#include "link/job_window.h"

namespace tavlin {

// Hands a step to the window's thread and returns when it has run. The GUI
// queues it to its event loop and waits; the command line and the tests run
// it in place.
class Synchronizer {
 public:
  virtual ~Synchronizer() = default;
  virtual void Run(const std::function<void()>& step) = 0;
};

class InPlaceSynchronizer final : public Synchronizer {
 public:
  void Run(const std::function<void()>& step) override { step(); }
};

class WorkerThread;

// Starts a worker: on a thread of its own that frees the worker when its
// body returns (GUI), or in place (command line, most tests).
class JobLauncher {
 public:
  virtual ~JobLauncher() = default;
  virtual void Launch(std::unique_ptr<WorkerThread> worker) = 0;
};

// Everything a search tick and a worker need besides the window.
struct JobEnvironment {
  Synchronizer* sync = nullptr;
  BridgeFactory* bridges = nullptr;
  Clock* clock = nullptr;
  JobLauncher* launcher = nullptr;
  // Optional: runs on the worker after a programming run's last successful
  // write and before its closing command, with the thread's own image and
  // the areas it wrote (tavlin-cli upload --verify reads them back here).
  std::function<void(Bridge& bridge, const FirmwareImage& image, UnitKind kind,
                     bool with_program, bool with_settings)>
      before_close;
  // Whether a programming run's finishing step holds its texts ("Отключите
  // USB!" or the failure) on screen for its pause before the idle texts
  // come back. The window does; the command line prints them and goes on.
  bool hold_finish_texts = true;
};

// Base of TReadPRG_149, TReadPRG_2419, TWritePRG_149 and TWritePRG_2419.
class WorkerThread {
 public:
  WorkerThread(JobWindow& window, const JobEnvironment& env)
      : window_(window), env_(env) {}
  virtual ~WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // The thread body.
  virtual void Execute() = 0;

 protected:
  // Runs `step` on the window's thread and waits for it.
  void Synchronize(const std::function<void()>& step) { env_.sync->Run(step); }

  JobWindow& window_;  // touched only inside Synchronize
  JobEnvironment env_;
};

}  // namespace tavlin
