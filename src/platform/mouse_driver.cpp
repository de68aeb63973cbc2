/*
 * Queues mouse states under one mutex and hands them out one per read, so a quick press and
 * release still reach the program as two reads. The state read last stays current and is repeated
 * while the queue is empty. A separate counter under the same mutex decides whether the pointer
 * shows.
 */
#include "platform/mouse_driver.h"

#include <deque>
#include <mutex>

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

void MouseDriverReset() {
  std::lock_guard lock(gMouseMutex);
  gVisibility = -1;
}

void MouseDriverShow() {
  std::lock_guard lock(gMouseMutex);
  // Stops at 0, so surplus shows are not saved up against later hides. Hides do add up: two from 0
  // give -2, which takes two shows.
  if (gVisibility < 0) ++gVisibility;
}

void MouseDriverHide() {
  std::lock_guard lock(gMouseMutex);
  --gVisibility;
}

void MouseDriverRead(uint16_t& buttons, int16_t& x, int16_t& y) {
  std::lock_guard lock(gMouseMutex);
  if (!gPending.empty()) {
    gCurrent = gPending.front();
    gPending.pop_front();
  }
  buttons = gCurrent.buttons;
  x = gCurrent.x;
  y = gCurrent.y;
}

void PushMouseState(uint16_t buttons, int16_t x, int16_t y) {
  std::lock_guard lock(gMouseMutex);
  gPending.push_back({buttons, x, y});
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
