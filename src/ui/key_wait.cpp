#include "ui/key_wait.h"

#include "platform/host.h"

namespace {

constexpr uint8_t kEscape = 27;

// Reads every key waiting; kEscapePressed when one of them was Esc.
ZoneCode TakeEscape() {
  while (KeyWaiting()) {
    const uint8_t key = ReadKey();
    if (key == 0) {
      ReadKey();  // an extended key's second code
      continue;
    }
    if (key == kEscape) return kEscapePressed;
  }
  return kNoZone;
}

}  // namespace

ZoneCode WaitZoneOrEscape() {
  return WaitZoneOr(true, TakeEscape);
}
