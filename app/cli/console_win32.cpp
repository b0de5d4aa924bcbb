/*
 * Detects a console handle by whether GetConsoleMode succeeds on it. When standard output or
 * standard error is a console, switches the console output code page to UTF-8 and registers an
 * atexit handler that restores the previous page.
 */
#include <windows.h>

#include <cstdlib>

#include "app/cli/console.h"

namespace tavlin::cli {
namespace {

// Zero means nothing to restore; it is set only after a successful switch.
UINT saved_output_code_page = 0;

void RestoreOutputCodePage() {
  if (saved_output_code_page != 0) SetConsoleOutputCP(saved_output_code_page);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
         GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool StdoutIsTerminal() { return IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)); }

void SetUpConsole() {
  if (!IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)) &&
      !IsConsole(GetStdHandle(STD_ERROR_HANDLE))) {
    return;
  }
  const UINT current = GetConsoleOutputCP();
  // Already UTF-8: nothing is saved, so nothing is restored at exit.
  if (current == CP_UTF8) return;
  if (SetConsoleOutputCP(CP_UTF8) != 0) {
    saved_output_code_page = current;
    std::atexit(RestoreOutputCodePage);
  }
}

}  // namespace tavlin::cli
