// The command line's own words are Russian: help of the program and of
// every command, and the messages of a rejected command line.
#include "app/cli/cli_formatter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/cli/commands.h"

namespace tavlin::cli {
namespace {

// The program's command line as main sets it up; one per parse (a parsed
// app keeps its state).
class Cli {
 public:
  Cli() {
    UseRussianTexts(app_);
    app_.require_subcommand(1);
    AddInspectCommand(app_, &exit_code_);
    AddUploadCommand(app_, &exit_code_);
    AddReadCommand(app_, &exit_code_);
    AddSettingsCommands(app_, &exit_code_);
  }

  // What the program prints for `args` (stdout + stderr) when parsing stops.
  std::string Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    std::string name = "tavlin-cli";
    argv.push_back(name.data());
    for (std::string& a : args) argv.push_back(a.data());
    std::ostringstream out;
    std::ostringstream err;
    try {
      app_.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
      app_.exit(e, out, err);
    }
    return out.str() + err.str();
  }

 private:
  CLI::App app_{"Tavlin"};
  int exit_code_ = 0;
};

TEST(CliTextsTest, HelpOfTheProgramAndEveryCommandHasNoEnglishWords) {
  const char* const english[] = {
      "Usage",    "Options", "Positionals", "Subcommands", "Print this help",
      "REQUIRED", "OPTIONS", "SUBCOMMAND",  "TEXT",        "INT",
      "Excludes", "Run with"};
  for (const char* command :
       {"", "inspect", "upload", "read", "ident", "ident-set", "clock"}) {
    SCOPED_TRACE(command);
    Cli fresh;
    std::vector<std::string> args;
    if (*command) args.push_back(command);
    args.push_back("--help");
    const std::string help = fresh.Run(args);
    EXPECT_NE(help.find("Использование: tavlin-cli"), std::string::npos)
        << help;
    EXPECT_NE(help.find("  -h,--help                   Показать эту справку "
                        "и выйти\n"),
              std::string::npos)
        << help;
    for (const char* word : english)
      EXPECT_EQ(help.find(word), std::string::npos) << word << "\n" << help;
  }
}

TEST(CliTextsTest, RejectedCommandLinesAreExplainedInRussian) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{}, "Не указана команда\nПодробнее: запустите с --help\n"},
      {{"upload"},
       "Не указан обязательный аргумент FILE\nПодробнее: запустите с "
       "--help\n"},
      {{"upload", "a.zarvel", "b"}, "Лишний аргумент: b\n"},
      {{"upload", "a.zarvel", "--program", "--no-program"},
       "--program несовместим с --no-program\n"},
      {{"upload", "a.zarvel", "--wait", "-3"},
       "--wait: значение -3 вне допустимого диапазона\n"},
      {{"inspect", "a.zarvel", "--bogus", "x"},
       "Лишние аргументы: x --bogus\n"},
  };
  for (const Case& c : cases) {
    Cli fresh;
    const std::string printed = fresh.Run(c.args);
    EXPECT_EQ(printed.rfind(c.message, 0), 0u) << printed;
  }
  // Wordings this command line does not produce today still read Russian.
  EXPECT_EQ(RussianErrorText("Could not convert: --year = abc"),
            "--year: значение \"abc\" не подходит по виду");
  EXPECT_EQ(RussianErrorText("--port is required"),
            "Не указан обязательный аргумент --port");
}

}  // namespace
}  // namespace tavlin::cli
