// Hands a worker's step to the window's thread and waits until it has run.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>

#include "link/worker_thread.h"

namespace tavlin {

// Lives on the GUI thread. A step asked for from the GUI thread runs in
// place (a blocking queued call to one's own thread would deadlock); from a
// worker it is queued to the event loop and the worker waits. Once the
// window shuts down, steps are dropped: the worker goes on to its end
// without touching a window that is about to go away.
class QtSynchronizer final : public QObject, public Synchronizer {
  Q_OBJECT

 public:
  explicit QtSynchronizer(QObject* parent = nullptr);

  void Run(const std::function<void()>& step) override;

  // From now on steps from workers are dropped, also those already queued.
  void Shutdown() { shutting_down_ = true; }
  bool ShuttingDown() const { return shutting_down_.load(); }

 private:
  std::atomic<bool> shutting_down_{false};
};

}  // namespace tavlin
