// Hands a worker's step to the window's thread and waits until it has run.
#pragma once

#include <QObject>
#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

#include "link/worker_thread.h"

namespace tavlin {

// Lives on the GUI thread. A step asked for from the GUI thread runs in
// place (a blocking queued call to one's own thread would deadlock); from a
// worker it is queued to the event loop and the worker waits. Once the
// window shuts down, steps are dropped: the worker goes on to its end
// without touching a window that is about to go away.
//
// The hand-off goes through a standard mutex and promise rather than Qt's
// blocking queued call: Qt's own semaphore and event queue live inside its
// library, where a race checker cannot see that the worker's step comes
// before the GUI thread runs it, nor that the step's writes come before the
// worker goes on.
class QtSynchronizer final : public QObject, public Synchronizer {
  Q_OBJECT

 public:
  explicit QtSynchronizer(QObject* parent = nullptr);
  // Steps still queued are dropped and their workers let go.
  ~QtSynchronizer() override;

  void Run(const std::function<void()>& step) override;

  // From now on steps from workers are dropped, also those already queued.
  void Shutdown() { shutting_down_ = true; }
  bool ShuttingDown() const { return shutting_down_.load(); }

 private:
  struct Handoff {
    const std::function<void()>* step;
    std::promise<void> done;
  };
  // GUI thread: runs (or drops) the oldest queued step, lets its worker go.
  // Invoked by name: the queued call is then built wholly inside Qt's
  // library, so no memory the worker wrote is read by the GUI thread
  // behind the race checker's back.
  Q_INVOKABLE void RunNext();

  std::atomic<bool> shutting_down_{false};
  std::mutex mutex_;
  std::deque<std::shared_ptr<Handoff>> queued_;  // guarded by mutex_
};

}  // namespace tavlin
