#pragma once
// The desktop window: the surface integer-scaled into an SDL2 window (on X11
// a picture the X server holds and scales, sent a band of rows at a time, see
// x11_scaled.h; else the window's own surface, a shared-memory image, no
// GL), the window's mouse and keyboard, the pointer shown while the driver's
// counter says so.
#include "platform/host.h"

extern const HostBackend kSdlHost;

// The window's integer scale; 0: the largest that fits the display.
// A scale whose window does not fit is lowered to the largest that does, with
// one line on stderr.
void SetSdlHostScale(int scale);
