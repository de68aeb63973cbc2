// Standard input from /dev/null on POSIX.
#include "driver/no_terminal.h"

#include <fcntl.h>
#include <unistd.h>

// Swaps descriptor 0 itself for /dev/null; the destructor puts back the old input from the
// duplicate in saved_.
NoTerminalOnInput::NoTerminalOnInput() {
  saved_ = dup(STDIN_FILENO);
  const int null = open("/dev/null", O_RDONLY);
  dup2(null, STDIN_FILENO);
  close(null);
}

NoTerminalOnInput::~NoTerminalOnInput() {
  dup2(static_cast<int>(saved_), STDIN_FILENO);
  close(static_cast<int>(saved_));
}
