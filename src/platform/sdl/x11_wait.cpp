/*
 * Finds the X connection beneath an SDL window and sleeps in ppoll on it together with a
 * process-wide pipe. The pipe's ends are shared state, so MakeX11WakePipe has to succeed before a
 * wake can get through. PollX11Connection does not report what ended it, so the caller looks at
 * both sources afterwards.
 */
#include "platform/sdl/x11_wait.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/host.h"

namespace {

// The wake pipe, made once and kept for the process: a wake may be written
// from another thread at any time.
struct X11WaitState {
  int wakePipe[2] = {-1, -1};
};

X11WaitState kX11WaitState;

Display* DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  return info.info.x11.display;
}

}  // namespace

int X11ConnectionOf(SDL_Window* window) {
  Display* display = DisplayOf(window);
  return display ? XConnectionNumber(display) : -1;
}

bool X11EventsHeld(SDL_Window* window) {
  Display* display = DisplayOf(window);
  return display && XEventsQueued(display, QueuedAlready) > 0;
}

bool MakeX11WakePipe() {
  // A second call finds the pipe and keeps it. O_NONBLOCK lets DrainX11Wakes stop at an empty pipe
  // instead of hanging there.
  return kX11WaitState.wakePipe[0] >= 0 ||
         pipe2(kX11WaitState.wakePipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

void PollX11Connection(int connection, int timeoutMicros) {
  pollfd fds[2] = {{connection, POLLIN, 0}, {kX11WaitState.wakePipe[0], POLLIN, 0}};
  // 1500000 microseconds become 1 s and 500000 * 1000 = 500000000 ns.
  const timespec timeout = {timeoutMicros / 1000000, timeoutMicros % 1000000 * 1000L};
  ppoll(fds, 2, timeoutMicros == kWaitForever ? nullptr : &timeout, nullptr);
}

void DrainX11Wakes() {
  char bytes[64];
  while (read(kX11WaitState.wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

void SendX11Wake() {
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = write(kX11WaitState.wakePipe[1], &byte, 1);
}
