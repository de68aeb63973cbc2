/*
 * Swaps Xlib's process-wide error handler for one that returns, so the program keeps running.
 * Errors are matched by resource id against the watched window and picture; a match can set the
 * flag that TakeX11WindowGone hands over once, and unrelated errors are only printed.
 */
#include "platform/sdl/x11_errors.h"

#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<unsigned long> gWatchedWindow{0};
std::atomic<unsigned long> gWatchedPicture{0};
std::atomic<bool> gWindowGone{false};
bool gHandlerInstalled = false;
Display* gDisplay = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  const unsigned long watched = gWatchedWindow.load();
  if (watched != 0 && error->resourceid == watched) {
    // Other error codes on the watched window are dropped without a message and leave the flag
    // alone.
    if (error->error_code == BadWindow || error->error_code == BadDrawable) gWindowGone = true;
    return 0;
  }
  // Any error about the window's picture: the window went with it.
  const unsigned long picture = gWatchedPicture.load();
  if (picture != 0 && error->resourceid == picture) {
    gWindowGone = true;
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
  gDisplay = info.info.x11.display;
  gWatchedWindow = info.info.x11.window;
  // A note left by an earlier window must not count against this one.
  gWindowGone = false;
  if (!gHandlerInstalled) {
    XSetErrorHandler(OnXError);
    gHandlerInstalled = true;
  }
}

void WatchX11WindowPicture(unsigned long picture) {
  gWatchedPicture = picture;
}

bool TakeX11WindowGone() {
  return gWindowGone.exchange(false);
}

void SyncX11Errors() {
  // Waits until the server has handled the requests sent so far; False keeps queued events.
  if (gDisplay) XSync(gDisplay, False);
}
