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

bool TakeQueuedKey(uint8_t code) {
  std::lock_guard lock(gKeyMutex);
  for (size_t i = 0; i < gKeyQueue.size(); ++i) {
    if (gKeyQueue[i] == 0) {
      ++i;  // an extended key: its scan code is no character
      continue;
    }
    if (gKeyQueue[i] == code) {
      gKeyQueue.erase(gKeyQueue.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

void SetCtrlHeld(bool held) {
  gCtrlHeld = held;
}

bool CtrlHeld() {
  return gCtrlHeld;
}
