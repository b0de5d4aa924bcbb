// The gauge CGauge_Koder on a console: a bar redrawn in place on a
// terminal, otherwise a plain line each time it passes a whole step of 10 %.
#pragma once

#include <ostream>

namespace tavlin::cli {

class ProgressPrinter {
 public:
  ProgressPrinter(std::ostream& out, bool terminal)
      : out_(out), terminal_(terminal) {}
  // Position and range as the worker set them.
  void Show(int position, int max);
  // The strip is hidden: ends the bar's line on a terminal.
  void Hide();
  // Before another line is printed: a bar drawn in place gets its own line.
  void BreakLine();

 private:
  std::ostream& out_;
  bool terminal_;
  bool bar_drawn_ = false;
  int last_step_ = -1;
  int last_percent_ = -1;
};

}  // namespace tavlin::cli
