#pragma once
// The keyboard queue the host's backends fill. Key codes as a PC keyboard
// gives them: a character code, or 0 followed by a scan code for keys
// without one. The program reads it through KeyWaiting and ReadKey (host.h).
#include <cstdint>

// Thread-safe.
void PushKeyCode(uint8_t code);
void PushExtendedKey(uint8_t scanCode);
bool KeyInputPending();
uint8_t TakeKeyCode();  // the oldest code, taken from the queue; 0 when it is empty
void ResetKeyboard();

// Scan codes of the extended keys the backends deliver.
constexpr uint8_t kScanF1 = 0x3B, kScanF2 = 0x3C, kScanF3 = 0x3D, kScanF10 = 0x44, kScanF11 = 0x85;
constexpr uint8_t kScanHome = 0x47, kScanUp = 0x48, kScanPageUp = 0x49, kScanLeft = 0x4B;
constexpr uint8_t kScanRight = 0x4D, kScanEnd = 0x4F, kScanDown = 0x50, kScanPageDown = 0x51;
constexpr uint8_t kScanInsert = 0x52, kScanDelete = 0x53;
