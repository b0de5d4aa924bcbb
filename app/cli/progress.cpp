#include "app/cli/progress.h"

#include <algorithm>
#include <string>

#include "app/cli/cli_texts.h"

namespace tavlin::cli {
namespace {

constexpr int kBarWidth = 40;
constexpr int kStepPercent = 10;

}  // namespace

void ProgressPrinter::Show(int position, int max) {
  const int percent = max > 0 ? std::clamp(position * 100 / max, 0, 100) : 0;
  if (terminal_) {
    // A fall back to 0 starts a phase (its hint line says which) or is the
    // finishing step's reset: the bar keeps its place until the next phase
    // moves it.
    if (percent == 0 && last_percent_ > 0) return;
    if (percent == last_percent_ && bar_drawn_) return;
    const int filled = percent * kBarWidth / 100;
    out_ << '\r' << '[' << std::string(filled, '#')
         << std::string(kBarWidth - filled, '.') << "] " << percent << " %"
         << std::flush;
    bar_drawn_ = true;
    last_percent_ = percent;
    return;
  }
  // A log gets no line for the start of a gauge or of a new phase, nor for
  // the finishing step's reset: only for each ten percent reached.
  if (last_percent_ < 0 || percent < last_percent_) last_step_ = 0;
  last_percent_ = percent;
  const int step = percent / kStepPercent;
  if (step == last_step_) return;
  last_step_ = step;
  out_ << cli_texts::kProgress << step * kStepPercent << " %\n";
}

void ProgressPrinter::Hide() {
  BreakLine();
  last_step_ = -1;
  last_percent_ = -1;
}

void ProgressPrinter::BreakLine() {
  if (bar_drawn_) out_ << '\n';
  bar_drawn_ = false;
}

}  // namespace tavlin::cli
