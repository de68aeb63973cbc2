#pragma once
// A wait for a press on a zone or for Esc, for the popups that Esc closes.
#include "ui/zones.h"

constexpr ZoneCode kEscapePressed = 254;

// As WaitZone(true), but also returns kEscapePressed when Esc is typed; the
// other keys are read and dropped.
ZoneCode WaitZoneOrEscape();
