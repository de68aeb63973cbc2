#include "platform/console.h"

#include <unistd.h>

#include <cstdio>

void ConsoleClear() {
  std::fflush(stdout);
  if (isatty(STDOUT_FILENO)) std::fputs("\x1b[H\x1b[2J", stdout);
}

void ConsoleWrite(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void ConsoleEndLine() {
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
