#include "ui/mouse.h"

#include "platform/mouse_driver.h"

void MouseReset() {
  uint16_t ax = kMouseReset, bx = 0, cx = 0, dx = 0;
  MouseCall(ax, bx, cx, dx);
}

void MouseShow() {
  uint16_t ax = kMouseShow, bx = 1, cx = 1, dx = 1;
  MouseCall(ax, bx, cx, dx);
}

void MouseHide() {
  uint16_t ax = kMouseHide, bx = 2, cx = 2, dx = 2;
  MouseCall(ax, bx, cx, dx);
}

void MouseRead(uint16_t& buttons, int16_t& x, int16_t& y) {
  uint16_t ax = kMouseRead, bx = 0, cx = 0, dx = 0;
  MouseCall(ax, bx, cx, dx);
  buttons = bx;
  x = static_cast<int16_t>(cx);
  y = static_cast<int16_t>(dx);
}
