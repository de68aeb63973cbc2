#include "ui/key_wait.h"

#include "platform/host.h"
#include "ui/mouse.h"

namespace {

constexpr uint8_t kEscape = 27;

}  // namespace

ZoneCode WaitZoneOrEscape() {
  ZoneCode shown = kNoZone;
  for (;;) {
    RunWaitPassHook();
    while (KeyWaiting()) {
      const uint8_t key = ReadKey();
      if (key == 0) {
        ReadKey();  // an extended key's second code
        continue;
      }
      if (key != kEscape) continue;
      if (shown != kNoZone) InvertZone(shown);
      return kEscapePressed;
    }
    uint16_t buttons;
    int16_t x, y;
    MouseRead(buttons, x, y);
    const ZoneCode hit = HitTest(x, y);
    if (hit != shown) {
      if (shown != kNoZone) InvertZone(shown);
      if (hit != kNoZone) InvertZone(hit);
      shown = hit;
    }
    if (buttons != 0) {
      if (hit != kNoZone) InvertZone(hit);
      return hit;
    }
    HostIdleWait();
  }
}
