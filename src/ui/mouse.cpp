/*
 * Passes the mouse calls on to the driver and the host, and keeps the state each MouseRead takes,
 * so that MouseLastRead can give it again without taking a newer one.
 */
#include "ui/mouse.h"

#include "platform/host.h"
#include "platform/mouse_driver.h"

namespace {

struct MouseState {
  uint16_t buttons = 0;
  int16_t x = 0, y = 0;
};

MouseState gLastRead;

}  // namespace

void MouseReset() {
  MouseDriverReset();
}

void MouseShow() {
  MouseDriverShow();
}

void MouseHide() {
  MouseDriverHide();
}

void MouseRead(uint16_t& buttons, int16_t& x, int16_t& y) {
  HostReadMouse(buttons, x, y);
  gLastRead = {buttons, x, y};
}

int MouseLastWheel() {
  return MouseDriverLastWheel();
}

void MouseLastRead(uint16_t& buttons, int16_t& x, int16_t& y) {
  buttons = gLastRead.buttons;
  x = gLastRead.x;
  y = gLastRead.y;
}

void ResetMouseLastRead() {
  gLastRead = {};
}
