// Russian words for the command line's own texts: the help layout (usage,
// groups, value kinds, the help option) and the messages of a rejected
// command line. The commands' descriptions are Russian already.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace tavlin::cli {

// Call on the top-level app before its commands are added: commands take
// the formatter, the failure message, the help option and the option group
// from their parent when they are made.
void UseRussianTexts(CLI::App& app);

// A parse error's text in Russian (known wordings translated, names and
// values kept as typed).
std::string RussianErrorText(const std::string& what);

}  // namespace tavlin::cli
