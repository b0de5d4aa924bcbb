// The gauge on a console: small output in a log, one bar redrawn in place
// on a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/cli/console_window.h"

namespace tavlin::cli {
namespace {

// A programming run's gauge: two phases of 0..100 in steps of 1, then the
// finishing step resets the gauge and hides the strip.
void DriveGauge(ConsoleWindow& w) {
  w.SetGauge(0);
  w.SetStatusPanelVisible(true);
  for (int phase = 0; phase < 2; ++phase) {
    for (int p = 0; p <= 100; ++p) w.SetGauge(p);
  }
  w.SetGaugeMax(100);
  w.SetGauge(0);
  w.SetStatusPanelVisible(false);
  w.SetCmd("Отключите USB!");
}

TEST(ConsoleProgress, LogGetsALineEveryTenPercentOnly) {
  std::ostringstream out, err;
  ConsoleWindow w(out, err, /*terminal=*/false);
  DriveGauge(w);
  const std::string s = out.str();
  EXPECT_EQ(s.find('\r'), std::string::npos);
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 2 * 10 + 1);
  EXPECT_NE(s.find("Прогресс: 100 %\n"), std::string::npos);
  EXPECT_EQ(s.find("Прогресс: 0 %"), std::string::npos);
}

TEST(ConsoleProgress, TerminalRedrawsOneBarAndEndsItsLine) {
  std::ostringstream out, err;
  ConsoleWindow w(out, err, /*terminal=*/true);
  DriveGauge(w);
  const std::string s = out.str();
  // The second phase's 0 and the finishing step's reset leave the bar
  // where it stood: 0..100, then 1..100.
  EXPECT_EQ(std::count(s.begin(), s.end(), '\r'), 101 + 100);
  // The status text after the bar starts on a line of its own.
  EXPECT_NE(s.find("100 %\nОтключите USB!\n"), std::string::npos);
}

TEST(ConsoleWindow, SaveDialogIsCancelledAfterAFailureText) {
  std::ostringstream out, err;
  ConsoleWindow w(out, err, false);
  w.save_path = "/tmp/out.zarvel";
  w.BeginJob();
  w.SetCmd("Считывание БОИ...");
  EXPECT_EQ(w.RunSaveDialog("."), "/tmp/out.zarvel");
  w.SetCmd("Ошибка чтения!");
  w.SetHint("Ошибка чтения по адресу1500");
  EXPECT_EQ(w.RunSaveDialog("."), std::nullopt);
  EXPECT_EQ(w.LastFailure(), "Ошибка чтения! Ошибка чтения по адресу1500");
}

}  // namespace
}  // namespace tavlin::cli
