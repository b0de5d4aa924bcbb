// What tavlin-cli needs to know about its own console: whether standard
// output is a terminal (the progress bar redraws in place only there), and
// the setup that makes the Russian texts readable in it. console_posix.cpp
// and console_win32.cpp are chosen by the build.
#pragma once

namespace tavlin::cli {

// True when standard output is a terminal (a console window on Windows),
// false for a pipe or a file.
bool StdoutIsTerminal();

// Prepares the console for our UTF-8 texts. On Windows a console shows
// bytes in its output code page, so it is switched to UTF-8 while the
// program runs and restored at exit; a pipe or a file gets the bytes as they
// are. Nothing to do on a POSIX terminal.
void SetUpConsole();

}  // namespace tavlin::cli
