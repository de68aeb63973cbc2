#pragma once
// Keys as the waits take them: a wait for a press on a zone or for Esc, for
// the popups that Esc closes, and the one key taken from the queue.
#include <cstdint>

#include "ui/zones.h"

constexpr ZoneCode kEscapePressed = 254;

// As WaitZone(true), but also returns kEscapePressed when Esc is typed; the
// other keys are read and dropped.
ZoneCode WaitZoneOrEscape();

// A key taken from the queue: a character code, or 0 and a scan code.
struct TypedKey {
  uint8_t code;
  uint8_t scan;  // for code 0
};
constexpr uint8_t kKeyReturn = 13, kKeyEscape = 27, kKeySpace = 32;

// The oldest key waiting, taken; false when none waits.
bool TakeTypedKey(TypedKey& key);
bool IsExtendedKey(const TypedKey& key, uint8_t scan);
