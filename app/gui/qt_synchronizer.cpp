#include "app/gui/qt_synchronizer.h"

#include <QMetaObject>
#include <QThread>

namespace tavlin {

QtSynchronizer::QtSynchronizer(QObject* parent) : QObject(parent) {}

QtSynchronizer::~QtSynchronizer() {
  std::deque<std::shared_ptr<Handoff>> left;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    left.swap(queued_);
  }
  for (const auto& handoff : left) handoff->done.set_value();
}

void QtSynchronizer::Run(const std::function<void()>& step) {
  if (QThread::currentThread() == thread()) {
    step();
    return;
  }
  if (shutting_down_) return;
  auto handoff = std::make_shared<Handoff>();
  handoff->step = &step;
  std::future<void> finished = handoff->done.get_future();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(handoff);
  }
  // The call carries no data of the worker's: the GUI thread takes the step
  // from the queue under the mutex.
  QMetaObject::invokeMethod(this, "RunNext", Qt::QueuedConnection);
  finished.wait();
}

void QtSynchronizer::RunNext() {
  std::shared_ptr<Handoff> handoff;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queued_.empty()) return;
    handoff = std::move(queued_.front());
    queued_.pop_front();
  }
  // The step is checked again on the GUI thread: the window may have begun
  // to shut down while the call waited in the queue.
  if (!shutting_down_) (*handoff->step)();
  handoff->done.set_value();
}

}  // namespace tavlin
