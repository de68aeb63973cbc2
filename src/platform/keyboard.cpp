/*
 * Holds key codes in one first-in, first-out queue behind a mutex, so that one thread can push
 * while another tests and takes. Plain reads take from the front; a search for a particular key
 * can remove it from the middle and keeps the order of the rest. The Ctrl state is an atomic
 * beside the queue and is read without the lock.
 */
#include "platform/keyboard.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace {

struct KeyboardState {
  std::mutex mutex;
  std::deque<uint8_t> queue;
  std::atomic<bool> ctrlHeld{false};
};

KeyboardState kKeyboardState;

}  // namespace

void PushKeyCode(uint8_t code) {
  std::lock_guard lock(kKeyboardState.mutex);
  kKeyboardState.queue.push_back(code);
}

// Both codes go in under one lock, so another thread's push cannot land between them.
void PushExtendedKey(uint8_t scanCode) {
  std::lock_guard lock(kKeyboardState.mutex);
  kKeyboardState.queue.push_back(0);
  kKeyboardState.queue.push_back(scanCode);
}

bool KeyInputPending() {
  std::lock_guard lock(kKeyboardState.mutex);
  return !kKeyboardState.queue.empty();
}

uint8_t TakeKeyCode() {
  std::lock_guard lock(kKeyboardState.mutex);
  // An extended key's first code is 0 too, so ReadKey takes only after KeyWaiting has found
  // something queued.
  if (kKeyboardState.queue.empty()) return 0;
  const uint8_t code = kKeyboardState.queue.front();
  kKeyboardState.queue.pop_front();
  return code;
}

void ResetKeyboard() {
  std::lock_guard lock(kKeyboardState.mutex);
  kKeyboardState.queue.clear();
  kKeyboardState.ctrlHeld = false;
}

namespace {

// Takes the first key of the queue that is the character code, or the
// extended key of the scan code; an extended key is two codes.
bool TakeQueued(bool extended, uint8_t code) {
  std::lock_guard lock(kKeyboardState.mutex);
  for (size_t i = 0; i < kKeyboardState.queue.size(); ++i) {
    const long at = static_cast<long>(i);
    if (kKeyboardState.queue[i] != 0) {
      if (extended || kKeyboardState.queue[i] != code) continue;
      kKeyboardState.queue.erase(kKeyboardState.queue.begin() + at);
      return true;
    }
    if (i + 1 >= kKeyboardState.queue.size()) break;
    if (extended && kKeyboardState.queue[i + 1] == code) {
      kKeyboardState.queue.erase(kKeyboardState.queue.begin() + at,
                                 kKeyboardState.queue.begin() + at + 2);
      return true;
    }
    // With 0, 0x48, 0x48 queued, a search for character 0x48 passes over index 1 and takes index
    // 2.
    ++i;  // the scan code is no character
  }
  return false;
}

}  // namespace

bool TakeQueuedKey(uint8_t code) {
  return TakeQueued(false, code);
}

bool TakeQueuedExtendedKey(uint8_t scanCode) {
  return TakeQueued(true, scanCode);
}

void SetCtrlHeld(bool held) {
  kKeyboardState.ctrlHeld = held;
}

bool CtrlHeld() {
  return kKeyboardState.ctrlHeld;
}
