/*
 * Installs a process-wide Xlib error handler that sorts errors by the resource id they carry.
 * Errors about the watched window or its picture stay silent and may set a note that the window is
 * gone, which the caller later collects; other errors are printed and survived. WatchX11Window
 * must come first, since it installs the handler and stores the display that SyncX11Errors needs.
 */
#include "platform/sdl/x11_errors.h"

#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>

namespace {

struct X11ErrorsState {
  std::atomic<unsigned long> watchedWindow{0};
  std::atomic<unsigned long> watchedPicture{0};
  std::atomic<bool> windowGone{false};
  bool handlerInstalled = false;
  Display* display = nullptr;
};

X11ErrorsState kX11ErrorsState;

int OnXError(Display* display, XErrorEvent* error) {
  const unsigned long watched = kX11ErrorsState.watchedWindow.load();
  // Only BadWindow and BadDrawable mean the window is gone; another error about it, such as
  // BadMatch, is dropped without a line or a note.
  if (watched != 0 && error->resourceid == watched) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable)
      kX11ErrorsState.windowGone = true;
    return 0;
  }
  // Any error about the window's picture: the window went with it.
  const unsigned long picture = kX11ErrorsState.watchedPicture.load();
  if (picture != 0 && error->resourceid == picture) {
    kX11ErrorsState.windowGone = true;
    return 0;
  }
  char text[128];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "tavrel: X error ignored: %s (request %d.%d)\n", text, error->request_code,
               error->minor_code);
  return 0;
}

}  // namespace

void WatchX11Window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  kX11ErrorsState.display = info.info.x11.display;
  kX11ErrorsState.watchedWindow = info.info.x11.window;
  kX11ErrorsState.windowGone = false;
  if (!kX11ErrorsState.handlerInstalled) {
    XSetErrorHandler(OnXError);
    kX11ErrorsState.handlerInstalled = true;
  }
}

void WatchX11WindowPicture(unsigned long picture) {
  kX11ErrorsState.watchedPicture = picture;
}

bool TakeX11WindowGone() {
  // Reads and clears in one step, so a note set at the same moment is not lost.
  return kX11ErrorsState.windowGone.exchange(false);
}

void SyncX11Errors() {
  if (kX11ErrorsState.display) XSync(kX11ErrorsState.display, False);
}
