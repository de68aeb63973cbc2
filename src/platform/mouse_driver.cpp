#include "platform/mouse_driver.h"

#include <deque>
#include <mutex>

#include "platform/host.h"

namespace {

struct MouseState {
  uint16_t buttons;
  int16_t x, y;
};

std::mutex gMouseMutex;
std::deque<MouseState> gPending;  // states not yet seen by a read
MouseState gCurrent{0, 320, 240};
int gVisibility = -1;  // hidden until the first show after a reset

}  // namespace

void MouseCall(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx) {
  // A read gives the state of now, as the hardware's would: take the window's
  // pending events first. Otherwise a wait loop that never blocks (a dialog
  // opened while the button is still held) would never see the release.
  if (ax == kMouseRead)
    if (const HostBackend* host = GetHostBackend()) host->pumpEvents();
  std::lock_guard lock(gMouseMutex);
  switch (ax) {
    case kMouseReset:
      gVisibility = -1;
      ax = 0xFFFF;  // driver present
      bx = 3;       // buttons
      break;
    case kMouseShow:
      if (gVisibility < 0) ++gVisibility;
      break;
    case kMouseHide:
      --gVisibility;
      break;
    case kMouseRead:
      if (!gPending.empty()) {
        gCurrent = gPending.front();
        gPending.pop_front();
      }
      bx = gCurrent.buttons;
      cx = static_cast<uint16_t>(gCurrent.x);
      dx = static_cast<uint16_t>(gCurrent.y);
      break;
    default:
      break;
  }
}

void PushMouseState(uint16_t buttons, int16_t x, int16_t y) {
  {
    std::lock_guard lock(gMouseMutex);
    gPending.push_back({buttons, x, y});
  }
  HostWake();
}

bool MouseInputPending() {
  std::lock_guard lock(gMouseMutex);
  return !gPending.empty();
}

bool MousePointerVisible() {
  std::lock_guard lock(gMouseMutex);
  return gVisibility == 0;
}

int MouseVisibilityCount() {
  std::lock_guard lock(gMouseMutex);
  return gVisibility;
}

void ResetMouseDriver() {
  std::lock_guard lock(gMouseMutex);
  gPending.clear();
  gCurrent = {0, 320, 240};
  gVisibility = -1;
}
