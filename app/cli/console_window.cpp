/*
 * Prints each change of the command and hint lines once, as a single line, and passes the gauge to
 * a ProgressPrinter only while the status panel is visible. It keeps the failure texts seen since
 * BeginJob so the command can judge the outcome. SetCmd records a failure command and clears its
 * hint; SetHint then takes the next hint, even a plain one, as its explanation. The save dialogs
 * answer from save_path without asking.
 */
#include "app/cli/console_window.h"

#include "app/cli/cli_texts.h"

namespace tavlin::cli {
namespace {

// A status line with its line feeds folded, so each change is one line.
std::string OneLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  return line;
}

}  // namespace

// A text is a failure when it starts with one of the prefixes; rfind from position 0 only tests
// the start.
bool IsFailureText(const std::string& text) {
  for (const char* prefix : cli_texts::kFailurePrefixes) {
    if (text.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

ConsoleWindow::ConsoleWindow(std::ostream& out, std::ostream& err,
                             bool terminal)
    : out_(out), err_(err), progress_(out, terminal) {}

void ConsoleWindow::BeginJob() {
  job_started_ = true;
  failure_seen_ = false;
  failure_cmd_.clear();
  failure_hint_.clear();
  job_cmds_.clear();
}

std::string ConsoleWindow::LastFailure() const {
  // When either part is empty, the other is returned alone, without a stray space.
  if (failure_cmd_.empty()) return OneLine(failure_hint_);
  if (failure_hint_.empty()) return OneLine(failure_cmd_);
  return OneLine(failure_cmd_) + " " + OneLine(failure_hint_);
}

void ConsoleWindow::Print(const std::string& text, const char* indent) {
  // Ends a bar drawn in place, so the text does not overwrite it.
  progress_.BreakLine();
  out_ << indent << OneLine(text) << '\n' << std::flush;
}

void ConsoleWindow::SetCmd(const std::string& text) {
  // Every text is recorded here, even a repeat that is not printed again.
  if (job_started_) job_cmds_.push_back(text);
  if (IsFailureText(text)) {
    failure_seen_ = true;
    failure_cmd_ = text;
    failure_hint_.clear();
  }
  if (text == cmd_) return;
  cmd_ = text;
  Print(text, "");
}

void ConsoleWindow::SetHint(const std::string& text) {
  if (IsFailureText(text)) {
    failure_seen_ = true;
    failure_hint_ = text;
  } else if (failure_seen_ && failure_hint_.empty() &&
             IsFailureText(failure_cmd_)) {
    // The hint that explains a failure line need not itself look like one
    // ("Ошибка подключения..." then the class text).
    failure_hint_ = text;
  }
  if (text == hint_) return;
  hint_ = text;
  Print(text, "  ");
}

void ConsoleWindow::SetGaugeMax(int max) {
  gauge_max_ = max;
  // The position is kept while the panel is hidden, so showing the panel later draws the latest
  // value.
  if (status_panel_) progress_.Show(gauge_, gauge_max_);
}

void ConsoleWindow::SetGauge(int position) {
  gauge_ = position;
  if (status_panel_) progress_.Show(gauge_, gauge_max_);
}

void ConsoleWindow::SetStatusPanelVisible(bool visible) {
  if (visible == status_panel_) return;
  status_panel_ = visible;
  if (visible) {
    progress_.Show(gauge_, gauge_max_);
  } else {
    progress_.Hide();
  }
}

std::optional<std::string> ConsoleWindow::RunSaveDialog(const std::string&) {
  // Offered after a sound read-out only; a failure seen before it still
  // keeps OUT as it was.
  if (failure_seen_ || !save_path) return std::nullopt;
  save_answered_ = true;
  return save_path;
}

std::optional<std::string> ConsoleWindow::RunPartialSaveDialog(
    const std::string&, const std::string& title) {
  partial_title_ = title;
  if (!keep_complete || !save_path) return std::nullopt;
  save_answered_ = true;
  return save_path;
}

void ConsoleWindow::ShowErrorMessage(const std::string& text) {
  progress_.BreakLine();
  errors_.push_back(text);
  err_ << text << '\n' << std::flush;
}

LoadResult ConsoleWindow::LoadImage() {
  LoadResult result = LoadImageFile(file_path, image_);
  // A file that could not be opened leaves the current unit kind as it was; any other result, a
  // short file included, sets it.
  if (result.status != LoadStatus::kCannotOpen) kind_ = result.kind;
  return result;
}

}  // namespace tavlin::cli
