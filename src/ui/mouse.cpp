#include "ui/mouse.h"

#include "platform/host.h"
#include "platform/mouse_driver.h"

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
}
