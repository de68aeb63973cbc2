#include "platform/keyboard.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace {

std::mutex gKeyMutex;
std::deque<uint8_t> gKeyQueue;
std::atomic<bool> gCtrlHeld{false};

}  // namespace

void PushKeyCode(uint8_t code) {
  std::lock_guard lock(gKeyMutex);
  gKeyQueue.push_back(code);
}

void PushExtendedKey(uint8_t scanCode) {
  std::lock_guard lock(gKeyMutex);
  gKeyQueue.push_back(0);
  gKeyQueue.push_back(scanCode);
}

bool KeyInputPending() {
  std::lock_guard lock(gKeyMutex);
  return !gKeyQueue.empty();
}

uint8_t TakeKeyCode() {
  std::lock_guard lock(gKeyMutex);
  if (gKeyQueue.empty()) return 0;
  const uint8_t code = gKeyQueue.front();
  gKeyQueue.pop_front();
  return code;
}

void ResetKeyboard() {
  std::lock_guard lock(gKeyMutex);
  gKeyQueue.clear();
  gCtrlHeld = false;
}

namespace {

// Takes the first key of the queue that is the character code, or the
// extended key of the scan code; an extended key is two codes.
bool TakeQueued(bool extended, uint8_t code) {
  std::lock_guard lock(gKeyMutex);
  for (size_t i = 0; i < gKeyQueue.size(); ++i) {
    const long at = static_cast<long>(i);
    if (gKeyQueue[i] != 0) {
      if (extended || gKeyQueue[i] != code) continue;
      gKeyQueue.erase(gKeyQueue.begin() + at);
      return true;
    }
    if (i + 1 >= gKeyQueue.size()) break;
    if (extended && gKeyQueue[i + 1] == code) {
      gKeyQueue.erase(gKeyQueue.begin() + at, gKeyQueue.begin() + at + 2);
      return true;
    }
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
  gCtrlHeld = held;
}

bool CtrlHeld() {
  return gCtrlHeld;
}
