// One job at a time on the threaded window: pressing the other transfer
// button while a worker runs must neither arm the search nor let a tick open
// the link, so the unit receives exactly the frames of the one job, and the
// running job's texts stay as the job sets them.
#include <QAbstractButton>
#include <QCoreApplication>
#include <mutex>

#include "tests/app/job_fixture.h"

namespace tavlin::testing {
namespace {

class OneJobTest : public JobTest {
 protected:
  // Every frame the unit receives, recorded under the line's lock (the
  // worker talks to the unit from its own thread).
  void RecordFrames() {
    frames_.clear();
    bridges_->unit().SetFrameObserver(
        [this](const std::vector<std::uint8_t>& frame) {
          frames_.push_back(frame);
        });
  }

  std::vector<std::vector<std::uint8_t>> Frames() {
    std::lock_guard<std::mutex> lock(bridges_->lock());
    return frames_;
  }

  bool PumpUntilIdle(TForm_PU_Main& w) {
    for (int i = 0; i < 200000 && w.RunningJobs() > 0; ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    return w.RunningJobs() == 0;
  }

  // Starts the job of `job_button` on a worker thread (blocked on its first
  // step: no events ran yet), then, when `press_other`, presses the other
  // transfer button and lets a tick come as an armed timer would. Returns
  // the frames the unit received over the whole job.
  std::vector<std::vector<std::uint8_t>> RunJob(const char* job_button,
                                                const char* other_button,
                                                bool press_other) {
    UseUnit(kKindF149);
    RecordFrames();
    launcher_in_place_ = false;
    TForm_PU_Main& w = OpenIn(ExamplesDir());
    DoubleClick("F149_m1.9v_prog.zarvel");
    Click(job_button);
    w.Timer_FindZarvelTimer();
    EXPECT_EQ(w.RunningJobs(), 1);

    if (press_other) {
      const std::string cmd = w.Cmd();
      const std::string hint = w.Hint();
      const int gauge = w.Gauge();
      Click(other_button);
      EXPECT_FALSE(Checked(other_button)) << "the pressed button rises again";
      EXPECT_TRUE(Checked(job_button)) << "the running job's button stays";
      EXPECT_FALSE(w.TimerEnabled()) << "no search is armed";
      w.Timer_FindZarvelTimer();  // a tick armed before the press
      EXPECT_EQ(w.Cmd(), cmd);
      EXPECT_EQ(w.Hint(), hint);
      EXPECT_EQ(w.Gauge(), gauge);
      // Raising the running job's own button does not stop or touch it.
      Click(job_button);
      EXPECT_TRUE(Checked(job_button));
      EXPECT_EQ(w.Cmd(), cmd);
    }
    EXPECT_TRUE(PumpUntilIdle(w));
    EXPECT_FALSE(Checked(job_button)) << "the job's end raises it";
    EXPECT_FALSE(Checked(other_button));
    EXPECT_FALSE(w.TimerEnabled());
    EXPECT_FALSE(bridges_->AnyOpen());
    window_.reset();
    return Frames();
  }

  std::vector<std::vector<std::uint8_t>> frames_;
};

TEST_F(OneJobTest, TheOtherTransferButtonDuringAJobSendsNoFrameTwice) {
  struct Case {
    const char* job;
    const char* other;
  };
  const Case cases[] = {{"SpeedButton_Upload", "SpeedButton_Read"},
                        {"SpeedButton_Read", "SpeedButton_Upload"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    const auto alone = RunJob(c.job, c.other, false);
    const auto pressed = RunJob(c.job, c.other, true);
    ASSERT_GT(alone.size(), 3u);
    EXPECT_EQ(pressed.size(), alone.size());
    EXPECT_TRUE(pressed == alone)
        << "the unit received other frames than those of one job";
  }
}

}  // namespace
}  // namespace tavlin::testing
