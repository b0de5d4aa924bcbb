#include "app/gui/qt_synchronizer.h"

#include <QMetaObject>
#include <QThread>

namespace tavlin {

QtSynchronizer::QtSynchronizer(QObject* parent) : QObject(parent) {}

void QtSynchronizer::Run(const std::function<void()>& step) {
  if (QThread::currentThread() == thread()) {
    step();
    return;
  }
  if (shutting_down_) return;
  // The step is checked again on the GUI thread: the window may have begun
  // to shut down while the call waited in the queue.
  QMetaObject::invokeMethod(
      this,
      [this, &step] {
        if (!shutting_down_) step();
      },
      Qt::BlockingQueuedConnection);
}

}  // namespace tavlin
