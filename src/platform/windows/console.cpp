// The console on Windows: standard output and error as the C library has
// them, UTF-8 where they are a console.
#include "platform/console.h"

#include <cstdio>

#include "platform/windows/windows_api.h"

void ConsoleClear() {
  std::fflush(stdout);
  DWORD mode;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode)) {
    SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    std::fputs("\x1b[H\x1b[2J", stdout);
  }
}

void OpenMissingStandardStreams() {
  // A program without a console has no standard streams: the C library's
  // then write nowhere, which is what /dev/null gives elsewhere.
  SetConsoleOutputCP(CP_UTF8);
}
