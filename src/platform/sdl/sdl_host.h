#pragma once
// The desktop window: the surface integer-scaled in an SDL2 window, the
// window's mouse and keyboard, the pointer shown while the driver's counter
// says so.
#include "platform/host.h"

extern const HostBackend kSdlHost;

// The window's integer scale; 0: the largest of 1, 2, 3 that fits the display.
void SetSdlHostScale(int scale);
