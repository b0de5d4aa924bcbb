#include "app/gui/gui_clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace tavlin {
namespace {

// The pause is waited in short slices, so an inner clock that is moved on
// by others (a test's virtual clock) is seen to pass at once; a few hundred
// wake-ups a second cost the waiting window nothing.
constexpr std::uint64_t kSliceMs = 2;

int pause_depth = 0;  // window's thread only

}  // namespace

bool GuiClock::Pausing() { return pause_depth > 0; }

void GuiClock::SleepMs(std::uint32_t ms) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) {
    inner_.SleepMs(ms);
    return;
  }
  ++pause_depth;
  const std::uint64_t deadline = inner_.NowMs() + ms;
  QEventLoop loop;
  for (std::uint64_t now = inner_.NowMs(); now < deadline;
       now = inner_.NowMs()) {
    const auto slice = static_cast<int>(std::min(deadline - now, kSliceMs));
    QTimer::singleShot(slice, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  --pause_depth;
}

}  // namespace tavlin
