// The window's clock: a pause on the window's thread keeps painting and
// leaves the operator's clicks for after it; a worker's sleep is the inner
// clock's own.
#include "app/gui/gui_clock.h"

#include <QtGui/qpa/qwindowsysteminterface.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <thread>

#include "link/find_zarvel.h"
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

// The search's retry pause on the window's clock: a tick and a close that
// come inside it wait for its end (never a second attempt nested in the
// first), then run in that order of effects.
TEST_F(WindowTest, ATickAndACloseInsideTheRetryPauseWaitForItsEnd) {
  VirtualClock inner;
  GuiClock gui_clock(inner);
  WriteText(IniPath(),
            "[Настройки]\nРабочая директория=" + ExamplesDir() + "\n");
  MainWindowDeps deps = Deps();
  deps.clock = &gui_clock;
  window_ = std::make_unique<TForm_PU_Main>(deps);
  TForm_PU_Main& w = *window_;
  w.show();
  DoubleClick("F2419_m2.0v_prog.zarvel");  // the unit is an F149
  Click("SpeedButton_Upload");

  int opens_in_pause = -1;
  bool close_refused = false;
  // Lets the link's short pauses pass; inside the retry pause (the failure
  // texts are up) a tick and a close come, then the pause's time passes.
  QTimer driver;
  bool acted = false;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (!GuiClock::Pausing()) return;
    if (!acted && w.Cmd() == "Ошибка подключения...") {
      acted = true;
      w.Timer_FindZarvelTimer();
      opens_in_pause = bridges_->opens();
      close_refused = !w.close();
    }
    inner.Advance(100);
  });
  driver.start(1);
  std::filesystem::remove(IniPath());  // written again by the close
  const std::uint64_t start = inner.NowMs();
  w.Timer_FindZarvelTimer();  // fails on the kind and pauses
  driver.stop();
  EXPECT_GE(inner.NowMs() - start, kSearchRetryPauseMs);
  EXPECT_EQ(opens_in_pause, 1) << "no attempt nested inside the pause";
  EXPECT_TRUE(close_refused) << "not closed inside the pause";
  EXPECT_FALSE(std::filesystem::exists(IniPath()));

  // After the pause: the deferred close is taken (the search stops with
  // it), so the deferred tick never opens the bridge again.
  QEventLoop settle;  // the deferred handlers run on a short timer
  QTimer::singleShot(100, &settle, &QEventLoop::quit);
  settle.exec();
  EXPECT_TRUE(std::filesystem::exists(IniPath())) << "closed after it";
  EXPECT_FALSE(w.TimerEnabled());
  EXPECT_EQ(bridges_->opens(), 1);
}

}  // namespace
}  // namespace tavlin::testing
