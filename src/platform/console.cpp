// The console's writes through the C library, the same on every system;
// clearing and the standard streams' start are the system's.
#include "platform/console.h"

#include <cstdio>

void ConsoleWrite(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void ConsoleEndLine() {
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void ConsoleWarn(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}
