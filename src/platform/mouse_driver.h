#pragma once
// The mouse driver: the pointer's buttons and position in 640x480 screen
// pixels, and its nested visibility counter. MouseCall is the one entry.
#include <cstdint>

enum MouseFunction : uint16_t { kMouseReset = 0, kMouseShow = 1, kMouseHide = 2, kMouseRead = 3 };

// ax: function in; all four words written back (read: bx buttons, cx x, dx y).
void MouseCall(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx);

// Backend side, thread-safe. Each pushed state is seen by at least one read,
// so a press and release that come together are never lost.
void PushMouseState(uint16_t buttons, int16_t x, int16_t y);
bool MouseInputPending();
bool MousePointerVisible();  // the visibility counter is 0
int MouseVisibilityCount();
void ResetMouseDriver();
