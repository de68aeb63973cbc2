#pragma once
// The Midi menu's "Ports..." popup: the MIDI inputs and outputs that exist
// when it opens, those in use marked; a click on one connects it at once.
#include "ui/rect.h"

inline constexpr Rect kPortBox = {60, 60, 579, 419};

void RunPortPopup();
// After the ports were changed: the interface into UART mode again, the
// start-up's program changes, and the audition's default told.
void RestartMidiInterface();
