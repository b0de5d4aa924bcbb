/*
 * Puts the CLI11 command line's own help and error texts into Russian. UseRussianTexts installs
 * RussianFormatter, which renames the layout's words from kLabels and lines up option rows by
 * character count. It also installs RussianFailure, which passes each parse error through
 * RussianErrorText and adds the help flag's name. RussianErrorText tries the kWordings patterns in
 * order, and the first full match is rewritten with its captured groups. Options and commands are
 * moved into Russian groups, and a preparse callback moves each subcommand's help option, which
 * already exists by then, into the options group.
 */
#include "app/cli/cli_formatter.h"

#include <memory>
#include <regex>

namespace tavlin::cli {
namespace {

// Description of the replaced help flag; the group names and the hint prefix that follow are used
// by UseRussianTexts and RussianFailure.
constexpr const char* kHelpDescription = "Показать эту справку и выйти";
constexpr const char* kOptionsGroup = "Параметры";
constexpr const char* kCommandsGroup = "Команды";
constexpr const char* kMoreHelp = "Подробнее: запустите с ";

// Words the help layout looks up by their English key.
struct Label {
  const char* key;
  const char* text;
};
// Each entry is handed to the formatter's label() in RussianFormatter's constructor; several value
// kinds share one Russian word, so INT, UINT and FLOAT all show as ЧИСЛО.
constexpr Label kLabels[] = {
    {"Usage", "Использование"},
    {"OPTIONS", "ПАРАМЕТРЫ"},
    {"SUBCOMMAND", "КОМАНДА"},
    {"SUBCOMMANDS", "КОМАНДЫ"},
    {"Positionals", "Аргументы"},
    {"REQUIRED", "ОБЯЗАТЕЛЬНО"},
    {"Needs", "Требует"},
    {"Excludes", "Несовместим с"},
    {"Env", "Переменная окружения"},
    {"TEXT", "ТЕКСТ"},
    {"INT", "ЧИСЛО"},
    {"UINT", "ЧИСЛО"},
    {"FLOAT", "ЧИСЛО"},
    {"INT:NONNEGATIVE", "ЧИСЛО>=0"},
    {"UINT:NONNEGATIVE", "ЧИСЛО>=0"},
    {"FLOAT:NONNEGATIVE", "ЧИСЛО>=0"},
};

// Error wordings of the parser, most specific first; $1, $2 ... keep what
// the operator typed.
struct Wording {
  const char* pattern;
  const char* text;
};
// The table is searched top to bottom and the first full match wins, so order matters: "A
// subcommand is required" also fits "(.*) is required" and must come before it. Example: "--wait:
// Value x not in range 0 to 5" gives "--wait: значение x вне допустимого диапазона".
const Wording kWordings[] = {
    {"A subcommand is required", "Не указана команда"},
    {"The following arguments were not expected: (.*)", "Лишние аргументы: $1"},
    {"The following argument was not expected: (.*)", "Лишний аргумент: $1"},
    {"(.*) is required", "Не указан обязательный аргумент $1"},
    {"(.*): Value (.*) not in range .*",
     "$1: значение $2 вне допустимого диапазона"},
    {"Could not convert: (.*) = (.*)",
     "$1: значение \"$2\" не подходит по виду"},
    {"The value (.*) is not an allowed value for (.*)",
     "$2: значение $1 не допускается"},
    {"(.*): too many inputs for a flag", "$1: у флага не может быть значения"},
    {"(.*): Should be true/false or a number",
     "$1: нужно true/false или число"},
    {"Expected exactly (\\d+) arguments? to (.*), got (\\d+)",
     "$2: ожидалось значений: $1, получено: $3"},
    {"Expected at least (\\d+) arguments? to (.*), got (\\d+)",
     "$2: ожидалось не менее $1 значений, получено: $3"},
    {"(.*): (\\d+) required (.*) missing", "$1: не хватает значений ($2)"},
    {"(.*) requires (.*)", "$1 требует $2"},
    {"(.*) excludes (.*)", "$1 несовместим с $2"},
    {"(.*) was not readable \\(missing\\?\\)",
     "$1 не удаётся прочитать (нет файла?)"},
    {"Requires at least (\\d+) subcommands", "Нужно команд не менее: $1"},
};

// Characters of UTF-8 text (the help columns are counted in characters,
// not bytes, so Russian words keep the columns straight).
std::size_t Characters(const std::string& text) {
  // A byte starts a character unless its top two bits are 10 (a UTF-8 continuation byte), so
  // "ЧИСЛО" is 10 bytes but 5 characters.
  std::size_t n = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

class RussianFormatter final : public CLI::Formatter {
 public:
  RussianFormatter() {
    for (const Label& l : kLabels) label(l.key, l.text);
  }

  // Builds one help row: the name and its value kind, indented two spaces, then the description
  // padded to the column width. When the name alone fills the column, the description starts on
  // the next line under the column instead. Example: width 30 and a 12-character name give 18
  // spaces of padding.
  std::string make_option(const CLI::Option* opt,
                          bool is_positional) const override {
    const std::string name =
        "  " + make_option_name(opt, is_positional) + make_option_opts(opt);
    const std::string desc = make_option_desc(opt);
    const std::size_t width = get_column_width();
    const std::string indent(width, ' ');
    std::string out = name;
    const std::size_t used = Characters(name);
    if (!desc.empty()) {
      // Padding uses the character count, not name.size(), or Cyrillic names would get too little
      // padding.
      out += used >= width ? "\n" + indent : std::string(width - used, ' ');
      for (const char c : desc) {
        out += c;
        // Each line break inside the description is followed by the indent, so later lines stay in
        // the description column.
        if (c == '\n') out += indent;
      }
    }
    // A row ends with a newline even when there is no description.
    return out + "\n";
  }
};

// A command's help option is made before its option group could be given:
// it is put into the Russian group when the command line is parsed.
void GroupHelpOptions(CLI::App& app) {
  // An empty filter returns every subcommand; the recursion reaches commands at any depth.
  for (CLI::App* sub : app.get_subcommands({})) {
    // A command without a help flag has a null help pointer and is skipped.
    if (CLI::Option* help = sub->get_help_ptr()) help->group(kOptionsGroup);
    GroupHelpOptions(*sub);
  }
}

// Used as the app's failure_message: the translated error, then a hint naming the help option when
// the app has one.
std::string RussianFailure(const CLI::App* app, const CLI::Error& e) {
  std::string text = RussianErrorText(e.what()) + "\n";
  if (const CLI::Option* help = app->get_help_ptr())
    text += kMoreHelp + help->get_name() + "\n";
  return text;
}

}  // namespace

// Each pattern is compiled on every call until one matches; regex_match needs the whole text to
// fit. Text that matches no wording is returned in English, unchanged.
std::string RussianErrorText(const std::string& what) {
  for (const Wording& w : kWordings) {
    const std::regex pattern(w.pattern);
    if (std::regex_match(what, pattern))
      return std::regex_replace(what, pattern, w.text);
  }
  return what;
}

// The order matters only against commands added later, which copy these settings from the app when
// they are made; the options group applies to options added after this call.
void UseRussianTexts(CLI::App& app) {
  app.formatter(std::make_shared<RussianFormatter>());
  app.failure_message(RussianFailure);
  app.option_defaults()->group(kOptionsGroup);
  app.group(kCommandsGroup);
  app.set_help_flag("-h,--help", kHelpDescription);
  // The lambda holds a reference to app, so app must outlive its parsing.
  app.preparse_callback([&app](std::size_t) { GroupHelpOptions(app); });
}

}  // namespace tavlin::cli
