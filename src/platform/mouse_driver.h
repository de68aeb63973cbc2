#pragma once
// The mouse driver: the pointer's buttons and position in 640x480 screen
// pixels, and its nested visibility counter. The host's backends queue the
// states; the program reads them through HostReadMouse (host.h).
#include <cstdint>

void MouseDriverReset();  // the pointer hidden until the next show
void MouseDriverShow();
void MouseDriverHide();
// The next queued state, or the last one again when none is queued.
void MouseDriverRead(uint16_t& buttons, int16_t& x, int16_t& y);

// Backend side, thread-safe. Each pushed state is seen by at least one read,
// so a press and release that come together are never lost.
void PushMouseState(uint16_t buttons, int16_t x, int16_t y);
bool MouseInputPending();
// The wheel: a state with the notches turned (away from the user above 0).
// The read that takes it gives the notches once, through
// MouseDriverLastWheel; a wait that does not ask drops them with the state.
void PushMouseWheel(uint16_t buttons, int16_t x, int16_t y, int notches);
int MouseDriverLastWheel();
bool MousePointerVisible();  // the visibility counter is 0
int MouseVisibilityCount();

// No state queued, the pointer in the middle, hidden: as at the start of a run.
void ResetMouseDriver();
