#include "platform/signals.h"

#include <signal.h>

#include "platform/host.h"

namespace {

void OnQuitSignal(int) {
  HostNoteQuitSignal();
}
void OnScreenshotSignal(int) {
  HostNoteScreenshotSignal();
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | flags;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  // One-shot: a second Ctrl-C ends a shutdown that hangs.
  Install(SIGINT, OnQuitSignal, SA_RESETHAND);
  Install(SIGTERM, OnQuitSignal, SA_RESETHAND);
  Install(SIGUSR1, OnScreenshotSignal, 0);
  // Standard output may be a pipe whose reader has gone: the write then fails
  // (and is ignored) instead of ending the program.
  signal(SIGPIPE, SIG_IGN);
}
