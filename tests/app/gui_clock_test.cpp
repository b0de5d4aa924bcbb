// The window's clock: a pause on the window's thread keeps painting and
// leaves the operator's clicks for after it; a worker's sleep is the inner
// clock's own.
#include "app/gui/gui_clock.h"

#include <QtGui/qpa/qwindowsysteminterface.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <thread>

#include "tests/app/window_fixture.h"

namespace tavlin::testing {
namespace {

class Recorder : public QWidget {
 public:
  int paints = 0;
  int presses = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A click as the window system hands it over: queued, like one the
// operator makes while the program is busy.
void QueueClick(QWidget& w) {
  const QPointF local(10, 10);
  const QPointF global = w.mapToGlobal(local);
  QWindowSystemInterface::handleMouseEvent<
      QWindowSystemInterface::AsynchronousDelivery>(
      w.windowHandle(), local, global, Qt::LeftButton, Qt::LeftButton,
      QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent<
      QWindowSystemInterface::AsynchronousDelivery>(
      w.windowHandle(), local, global, Qt::NoButton, Qt::LeftButton,
      QEvent::MouseButtonRelease);
}

TEST(GuiClockTest, PaintsDuringAPauseAndTakesAClickMadeInItAfterIt) {
  TestApplication();
  Recorder w;
  w.resize(120, 80);
  w.show();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

  VirtualClock inner;
  GuiClock clock(inner);
  const int paints_before = w.paints;
  int paints_in_pause = -1;
  int presses_in_pause = -1;
  bool pausing_seen = false;
  QTimer::singleShot(0, [&] {
    pausing_seen = GuiClock::Pausing();
    QueueClick(w);
    w.update();  // as a move or a resize of the window asks
  });
  QTimer::singleShot(50, [&] {
    paints_in_pause = w.paints;
    presses_in_pause = w.presses;
    inner.Advance(2000);  // the pause's time has passed
  });
  clock.SleepMs(2000);

  EXPECT_TRUE(pausing_seen);
  EXPECT_FALSE(GuiClock::Pausing());
  EXPECT_GT(paints_in_pause, paints_before) << "painted during the pause";
  EXPECT_EQ(presses_in_pause, 0) << "no click handled inside the pause";
  EXPECT_EQ(w.presses, 0);
  EXPECT_GE(inner.NowMs(), 2000u);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(w.presses, 1) << "the click is handled after the pause";
}

TEST(GuiClockTest, AWorkersSleepIsThePlainSleepOfTheInnerClock) {
  TestApplication();
  VirtualClock inner;
  GuiClock clock(inner);
  bool pausing = true;
  std::thread worker([&] {
    clock.SleepMs(20000);  // the virtual clock jumps at once
    pausing = GuiClock::Pausing();
  });
  worker.join();
  EXPECT_EQ(inner.NowMs(), 20000u);
  EXPECT_FALSE(pausing);
}

}  // namespace
}  // namespace tavlin::testing
