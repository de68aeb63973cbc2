#pragma once
// The mouse as the program uses it: reset, show, hide, read.
#include <cstdint>

void MouseReset();
void MouseShow();
void MouseHide();
void MouseRead(uint16_t& buttons, int16_t& x, int16_t& y);
// The wheel's notches with the state the last MouseRead took (0: none).
int MouseLastWheel();
// The state the last MouseRead gave (the press that ended a wait, for one).
void MouseLastRead(uint16_t& buttons, int16_t& x, int16_t& y);
// Nothing read yet.
void ResetMouseLastRead();
