// Windows: GetConsoleProcessList counts the processes attached to the console. A console
// that a shell (cmd, PowerShell, a terminal) opened lists the shell too; one that the
// system opened for a program started from the desktop lists that program alone.
#include <windows.h>

#include "platform/console_wait.h"

namespace rerorev {

ConsoleView current_console() noexcept {
  DWORD processes[2];
  DWORD count = GetConsoleProcessList(processes, 2);  // the full count, even when above 2
  DWORD mode = 0;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  bool input_is_console =
      input != nullptr && input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode) != 0;
  return {count, input_is_console};
}

void wait_if_console_owned() noexcept {
  if (!owns_console_window(current_console())) return;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  FlushConsoleInputBuffer(input);
  char buffer[256];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(input, buffer, sizeof buffer, &got, nullptr) || got == 0) return;
    for (DWORD i = 0; i < got; ++i) {
      if (buffer[i] == '\n') return;
    }
  }
}

}  // namespace rerorev
