/*
 * Reaches through SDL to the window's Xlib display, so a caller can poll its descriptor and check
 * Xlib's queue first.
 */
#include "platform/sdl/x11_wait.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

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
  // QueuedAlready only counts, neither reading the connection nor flushing output.
  return display && XEventsQueued(display, QueuedAlready) > 0;
}
