// tavlin-cli ident, ident-set and clock: the unit settings dialog from a
// terminal, through the same presenter as the window.
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "app/cli/commands.h"
#include "link/clock.h"
#include "settings/boizarvel_presenter.h"
#include "settings/port_factory.h"

namespace tavlin::cli {
namespace {

namespace st = settings_texts;

// The dialog's messages go to stderr; nothing else of the view is needed.
class ConsoleView : public BoiZarvelView {
 public:
  // Nothing is drawn; the commands print the presenter's state themselves through PrintRows or the
  // date label.
  void Render(const BoiZarvelState&) override {}
  void ShowMessage(const std::string& text) override {
    std::cerr << text << "\n";
  }
};

// One connected session: connects on Open, disconnects on destruction.
class Session {
 public:
  // Members are built in declaration order: spec_, ports_, view_, then presenter_. This matters
  // because the presenter takes references to *ports_ and view_, which must already exist.
  explicit Session(const std::string& spec)
      : spec_(spec),
        ports_(MakeSerialPortSource(spec, RealClock())),
        presenter_(*ports_, RealClock(), view_, SystemLocalDateTime) {}
  ~Session() {
    // Disconnects only when a connection is open, so a failed Open leaves nothing to undo.
    if (presenter_.port_open()) presenter_.SButton_ConnectClick(false);
  }

  // The exit code of a failed connect, or kExitOk. A device path is
  // checked first: a missing one or one that is no device is never opened.
  int Open() {
    // An empty spec (search) or "sim" has no path to check and goes straight to the presenter.
    if (!spec_.empty() && spec_ != "sim") {
      switch (CheckPortPath(spec_)) {
        case PortPathKind::kDevice:
          break;
        case PortPathKind::kMissing:
          std::cerr << Format(st::kCliPortMissing, spec_) << "\n";
          return kExitNoUnit;
        case PortPathKind::kNotDevice:
          std::cerr << Format(st::kCliNotAPort, spec_) << "\n";
          return kExitUsage;
      }
    }
    return ExitCode(presenter_.SButton_ConnectClick(true));
  }

  // Turns a presenter outcome into an exit code and prints its reason. kNotConnected and kRefused
  // share one message, chosen by the date label: the link-error text if the label holds it,
  // otherwise the no-link text. Both give kExitFailed.
  int ExitCode(LinkOutcome outcome) {
    switch (outcome) {
      case LinkOutcome::kOk:
        return kExitOk;
      case LinkOutcome::kNoPort:
        std::cerr << st::kCliNoPort << "\n";
        return kExitNoUnit;
      case LinkOutcome::kNotAPort:
        std::cerr << Format(st::kCliNotAPort, spec_) << "\n";
        return kExitUsage;
      case LinkOutcome::kInvalidInput:
        return kExitUsage;
      case LinkOutcome::kNotConnected:
      case LinkOutcome::kRefused:
        break;
    }
    const std::string& label = presenter_.state().date_time_label;
    std::cerr << (label == st::kLinkError ? st::kLinkError : st::kNoLink)
              << "\n";
    return kExitFailed;
  }

  void PrintRows() const {
    const auto& values = presenter_.state().list_values;
    // Expects list_values to hold at least kIdentRowCount entries, one per ident row.
    for (std::size_t row = 0; row < kIdentRowCount; ++row) {
      std::cout << kIdentRows[row].caption << ": " << values[row] << "\n";
    }
  }

  BoiZarvelPresenter& presenter() { return presenter_; }

 private:
  // `format` with its one %s replaced by `text`.
  static std::string Format(const char* format, const std::string& text) {
    // Only the first %s is replaced; a format without one comes back as it is.
    std::string out = format;
    const auto at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, text);
    return out;
  }

  std::string spec_;
  std::unique_ptr<SerialPortSource> ports_;
  ConsoleView view_;
  BoiZarvelPresenter presenter_;
};

struct IdentSetOptions {
  // Each field is optional so that a field not given is told apart from one given empty; only
  // given fields overwrite the unit's values in IdentSet.
  std::string port;
  std::optional<std::string> unit_number, crane_number, year, group, make, date,
      maker, org;
};

// Checks the given values before the unit is touched: a refused value sends
// nothing. Fields not given are checked later against what the unit holds.
bool CheckGiven(const IdentSetOptions& o) {
  if (o.unit_number) {
    const std::string& n = *o.unit_number;
    // Exactly seven ASCII digits: "1234567" passes, while "123456" and "12a4567" are refused.
    bool digits = n.size() == 7;
    for (char c : n) digits = digits && c >= '0' && c <= '9';
    if (!digits) {
      std::cerr << st::kBadUnitNumber << "\n";
      return false;
    }
  }
  // Fields not given are filled with placeholders so the record check can run; the record and
  // error built here are then discarded, so the call serves only as a check.
  CraneIdentTexts texts{o.crane_number.value_or("0"),
                        o.year.value_or("0"),
                        o.group.value_or("0"),
                        o.make.value_or(""),
                        o.date.value_or("00.00.00"),
                        o.maker.value_or(""),
                        o.org.value_or("")};
  CraneIdentRecord record;
  std::string error;
  if (!CraneIdentFromTexts(texts, &record, &error)) {
    std::cerr << error << "\n";
    return false;
  }
  return true;
}

int Ident(const std::string& port) {
  Session session(port);
  if (int rc = session.Open(); rc != kExitOk) return rc;
  session.PrintRows();
  return kExitOk;
}

int IdentSet(const IdentSetOptions& o) {
  // The check runs before the Session exists, so a refused value never opens the port.
  if (!CheckGiven(o)) return kExitUsage;
  Session session(o.port);
  if (int rc = session.Open(); rc != kExitOk) return rc;
  BoiZarvelPresenter& p = session.presenter();
  BoiZarvelState& s = p.state();
  // The number is written into state only after the dialog's double-click handler has run, if the
  // number field was disabled.
  if (o.unit_number) {
    if (!s.n_boi_enabled) p.sLabel8DblClick();
    s.n_boi = *o.unit_number;
  }
  if (o.crane_number) s.n_kran = *o.crane_number;
  if (o.year) s.god_izg_kran = *o.year;
  if (o.group) s.grn = *o.group;
  if (o.make) s.m_kran = *o.make;
  if (o.date) s.data_ust = *o.date;
  if (o.maker) s.izg_kran = *o.maker;
  if (o.org) s.org_prog = *o.org;
  // Fields not given keep what the presenter loaded on connect, so the save writes them back
  // unchanged.
  if (int rc = session.ExitCode(p.SButton_SaveBOIClick()); rc != kExitOk) {
    // The save stopped after the unit took a record: say exactly which.
    const auto& written = p.last_save();
    // A failed save reports only when the crane record reached the unit: whether the number went
    // with it, and either that a due number was not written or that nothing was read back.
    if (written.crane) {
      std::cerr << (written.unit_number ? st::kCliWrittenCraneAndNumber
                                        : st::kCliWrittenCrane)
                << "\n"
                << (written.unit_number_due && !written.unit_number
                        ? st::kCliNumberNotWritten
                        : st::kCliNotReadBack)
                << "\n";
    }
    return rc;
  }
  session.PrintRows();
  return kExitOk;
}

int ClockCommand(const std::string& port, bool set_pc,
                 const std::optional<std::string>& set) {
  // --set-pc and --set are exclusive, checked here rather than by the parser, with exit code
  // kExitUsage.
  if (set_pc && set) {
    std::cerr << st::kCliBothClockOptions << "\n";
    return kExitUsage;
  }
  std::string time, date;
  if (set) {
    std::istringstream in(*set);
    std::string extra;
    // Exactly two words split at whitespace: "12:00:00 01.02.24" passes, while one word or a third
    // word is refused.
    if (!(in >> time >> date) || (in >> extra)) {
      std::cerr << st::kCliSetShape << "\n";
      return kExitUsage;
    }
  } else if (set_pc) {
    const LocalDateTime now = SystemLocalDateTime();
    time = PcTimeText(now);
    date = PcDateText(now);
  }
  // The time is validated before connecting, so a bad value never opens the port; the record
  // itself is discarded.
  if (set || set_pc) {
    UnitClockRecord record;
    std::string error;
    if (!ClockFromTexts(time, date, &record, &error)) {
      std::cerr << error << "\n";
      return kExitUsage;
    }
  }
  Session session(port);
  if (int rc = session.Open(); rc != kExitOk) return rc;
  BoiZarvelPresenter& p = session.presenter();
  // The command line reads the clock itself: the dialog's PC fields are not
  // refreshed by its polls here.
  p.state().pc_time = false;
  if (set || set_pc) {
    p.state().edit_time = time;
    p.state().edit_date = date;
    if (int rc = session.ExitCode(p.SButton_SetTimeClick()); rc != kExitOk) {
      return rc;
    }
  }
  // The clock is read after any set, so the printed label shows what the unit holds after the
  // change.
  if (int rc = session.ExitCode(p.Timer_BOIZarvelTimer()); rc != kExitOk) {
    return rc;
  }
  std::cout << p.state().date_time_label << "\n";
  return kExitOk;
}

}  // namespace

void AddSettingsCommands(CLI::App& app, int* exit_code) {
  const char* port_help =
      "порт БОИ: пусто — найти, sim — эмулятор, иначе путь к устройству";

  auto* ident = app.add_subcommand("ident", "Показать идентификацию БОИ");
  // Each bound value sits in a shared_ptr copied into its callback, so it outlives this function.
  auto ident_port = std::make_shared<std::string>();
  ident->add_option("--port", *ident_port, port_help);
  // [=] copies the exit_code pointer and the shared_ptr; *exit_code is written only when the
  // command runs.
  ident->callback([=] { *exit_code = Ident(*ident_port); });

  auto* set = app.add_subcommand("ident-set", "Изменить идентификацию БОИ");
  auto o = std::make_shared<IdentSetOptions>();
  set->add_option("--port", o->port, port_help);
  set->add_option("--unit-number", o->unit_number, "номер БОИ, 7 цифр");
  set->add_option("--crane-number", o->crane_number, "номер крана");
  set->add_option("--year", o->year, "год изготовления крана");
  set->add_option("--group", o->group, "группа режима нагружения (A)");
  set->add_option("--make", o->make, "марка крана");
  set->add_option("--date", o->date, "дата установки РП, ДД.ММ.ГГ");
  set->add_option("--maker", o->maker, "изготовитель крана");
  set->add_option("--org", o->org, "организация-программатор");
  set->callback([=] { *exit_code = IdentSet(*o); });

  auto* clock =
      app.add_subcommand("clock", "Часы БОИ: показать или установить");
  auto clock_port = std::make_shared<std::string>();
  auto set_pc = std::make_shared<bool>(false);
  auto set_value = std::make_shared<std::optional<std::string>>();
  clock->add_option("--port", *clock_port, port_help);
  clock->add_flag("--set-pc", *set_pc, "установить время ПК");
  clock->add_option("--set", *set_value,
                    "установить время \"ЧЧ:ММ:СС ДД.ММ.ГГ\"");
  clock->callback(
      [=] { *exit_code = ClockCommand(*clock_port, *set_pc, *set_value); });
}

}  // namespace tavlin::cli
