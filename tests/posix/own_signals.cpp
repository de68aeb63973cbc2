// The test process's own signals on POSIX.
#include "driver/own_signals.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

// Raises signals on the calling thread or sends one to the whole process, and puts the default
// actions back afterwards.
void RaiseQuitSignal() {
  std::raise(SIGTERM);
}

void RaiseScreenshotSignal() {
  std::raise(SIGUSR1);
}

void SendScreenshotSignal() {
  kill(getpid(), SIGUSR1);
}

void ResetOwnSignals() {
  for (int signal : {SIGINT, SIGTERM, SIGUSR1}) std::signal(signal, SIG_DFL);
}
