/*
 * Queues pointer states and hands them out one per read, keeping the last one taken as the current
 * state. A read with nothing queued repeats that state's buttons and position. The wheel getter
 * also looks at the current state, so its answer belongs to the latest read. Visibility is a
 * separate counter that shares only the mutex.
 */
#include "platform/mouse_driver.h"

#include <deque>
#include <mutex>

namespace {

struct MouseState {
  uint16_t buttons;
  int16_t x, y;
  int8_t wheel;  // notches turned with this state: away from the user above 0
};

struct MouseDriverState {
  std::mutex mutex;
  std::deque<MouseState> pending;  // states not yet seen by a read
  MouseState current{0, 320, 240, 0};
  int visibility = -1;  // hidden until the first show after a reset
};

MouseDriverState kMouseDriverState;

}  // namespace

// Leaves queued states and the position alone; ResetMouseDriver clears those as well.
void MouseDriverReset() {
  std::lock_guard lock(kMouseDriverState.mutex);
  kMouseDriverState.visibility = -1;
}

void MouseDriverShow() {
  std::lock_guard lock(kMouseDriverState.mutex);
  // Shows stop at 0, while hides have no floor: two hides from 0 give -2, and two shows are then
  // needed to reach 0 again.
  if (kMouseDriverState.visibility < 0) ++kMouseDriverState.visibility;
}

void MouseDriverHide() {
  std::lock_guard lock(kMouseDriverState.mutex);
  --kMouseDriverState.visibility;
}

void MouseDriverRead(uint16_t& buttons, int16_t& x, int16_t& y) {
  std::lock_guard lock(kMouseDriverState.mutex);
  // Cleared before the queue is looked at, so a read that repeats the old state leaves 0 notches.
  kMouseDriverState.current.wheel = 0;  // a state's notches are read once
  if (!kMouseDriverState.pending.empty()) {
    kMouseDriverState.current = kMouseDriverState.pending.front();
    kMouseDriverState.pending.pop_front();
  }
  buttons = kMouseDriverState.current.buttons;
  x = kMouseDriverState.current.x;
  y = kMouseDriverState.current.y;
}

void PushMouseState(uint16_t buttons, int16_t x, int16_t y) {
  std::lock_guard lock(kMouseDriverState.mutex);
  kMouseDriverState.pending.push_back({buttons, x, y, 0});
}

void PushMouseWheel(uint16_t buttons, int16_t x, int16_t y, int notches) {
  std::lock_guard lock(kMouseDriverState.mutex);
  // Clamped to fit int8_t: 200 notches are stored as 100, where a bare cast would give -56.
  kMouseDriverState.pending.push_back({buttons, x, y,
                                       static_cast<int8_t>(notches < -100  ? -100
                                                           : notches > 100 ? 100
                                                                           : notches)});
}

int MouseDriverLastWheel() {
  std::lock_guard lock(kMouseDriverState.mutex);
  return kMouseDriverState.current.wheel;
}

bool MouseInputPending() {
  std::lock_guard lock(kMouseDriverState.mutex);
  return !kMouseDriverState.pending.empty();
}

bool MousePointerVisible() {
  std::lock_guard lock(kMouseDriverState.mutex);
  return kMouseDriverState.visibility == 0;
}

int MouseVisibilityCount() {
  std::lock_guard lock(kMouseDriverState.mutex);
  return kMouseDriverState.visibility;
}

void ResetMouseDriver() {
  std::lock_guard lock(kMouseDriverState.mutex);
  kMouseDriverState.pending.clear();
  kMouseDriverState.current = {0, 320, 240, 0};
  kMouseDriverState.visibility = -1;
}
