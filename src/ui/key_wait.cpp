#include "ui/key_wait.h"

#include "platform/host.h"

namespace {

// Reads every key waiting; kEscapePressed when one of them was Esc.
ZoneCode TakeEscape() {
  TypedKey key;
  while (TakeTypedKey(key))
    if (key.code == kKeyEscape) return kEscapePressed;
  return kNoZone;
}

}  // namespace

ZoneCode WaitZoneOrEscape() {
  return WaitZoneOr(true, TakeEscape);
}

bool TakeTypedKey(TypedKey& key) {
  if (!KeyWaiting()) return false;
  key.code = ReadKey();
  key.scan = key.code == 0 ? ReadKey() : 0;
  return true;
}

bool IsExtendedKey(const TypedKey& key, uint8_t scan) {
  return key.code == 0 && key.scan == scan;
}
