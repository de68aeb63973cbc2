#pragma once
// The desktop window: the surface integer-scaled in an SDL2 window, the
// window's mouse and keyboard, the pointer shown while the driver's counter
// says so.
#include "platform/host.h"

extern const HostBackend kSdlHost;
