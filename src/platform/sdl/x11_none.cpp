// Built without X11: SDL's window surface holds the picture at every scale,
// and the wait and wake are SDL's own.
#include "platform/sdl/x11_errors.h"
#include "platform/sdl/x11_image.h"
#include "platform/sdl/x11_scaled.h"
#include "platform/sdl/x11_wait.h"

// Has the same signature as in the X11 build, so callers need no condition of their own; scaling
// never starts here.
bool StartX11Scaling(SDL_Window*, int) {
  return false;
}

void StopX11Scaling() {}

SDL_Surface* X11ScaledImage() {
  // The same answer the X11 build gives while scaling is not started.
  return nullptr;
}

void SendX11Band(int, int) {}

void ShowX11ScaledRows(const SDL_Rect*, int) {}

void SetX11PicturePlace(int, int, int, int) {}

void FillX11Borders() {}

bool StartX11Image(SDL_Window*) {
  return false;
}

void StopX11Image() {}

SDL_Surface* X11WindowImage(int, int) {
  // Null, as in the X11 build before a successful start.
  return nullptr;
}

void FillX11ImageBorders(const SDL_Rect&) {}

void ShowX11ImageRects(const SDL_Rect*, int) {}

int X11ConnectionOf(SDL_Window*) {
  return -1;
}

bool X11EventsHeld(SDL_Window*) {
  return false;
}

bool MakeX11WakePipe() {
  return false;
}

void PollX11Connection(int, int) {}

void DrainX11Wakes() {}

void SendX11Wake() {}

void WatchX11Window(SDL_Window*) {}

void WatchX11WindowPicture(unsigned long) {}

// WatchX11Window records nothing here, so there is never a note to take.
bool TakeX11WindowGone() {
  return false;
}

void SyncX11Errors() {}
