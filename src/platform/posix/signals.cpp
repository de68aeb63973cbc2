#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/host.h"
#include "platform/threads.h"

namespace {

// The handlers note the request and write a byte into a pipe; a thread of
// its own reads the pipe and wakes the idle wait, which blocks with no
// timeout and would otherwise see the request only at the next input.
int gWakePipe[2] = {-1, -1};

void NoteSignalArrived() {
  const int saved = errno;  // a handler leaves errno as it found it
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = write(gWakePipe[1], &byte, 1);
  errno = saved;
}

void OnQuitSignal(int) {
  HostNoteQuitSignal();
  NoteSignalArrived();
}
void OnScreenshotSignal(int) {
  HostNoteScreenshotSignal();
  NoteSignalArrived();
}

void WakeForSignals() {
  char bytes[64];
  for (;;) {
    const ssize_t n = read(gWakePipe[0], bytes, sizeof bytes);
    if (n > 0)
      HostWake();
    else if (n == 0 || errno != EINTR)
      return;
  }
}

// Once per process: the pipe (its write end never blocks a handler: a full
// pipe already holds a wake) and the thread, which lives until the end.
void StartSignalWaker() {
  static const bool started = [] {
    if (pipe2(gWakePipe, O_CLOEXEC) != 0) return false;
    fcntl(gWakePipe[1], F_SETFL, O_NONBLOCK);
    std::thread waker(WakeForSignals);
    NameThread(waker, "signal waker");  // as tools list threads
    waker.detach();
    return true;
  }();
  (void)started;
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
  StartSignalWaker();
  // One-shot: a second Ctrl-C ends a shutdown that hangs.
  Install(SIGINT, OnQuitSignal, SA_RESETHAND);
  Install(SIGTERM, OnQuitSignal, SA_RESETHAND);
  Install(SIGUSR1, OnScreenshotSignal, 0);
  // Standard output may be a pipe whose reader has gone: the write then fails
  // (and is ignored) instead of ending the program.
  signal(SIGPIPE, SIG_IGN);
}
