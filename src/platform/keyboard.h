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

// Takes the first such character code out of the queue wherever it waits,
// leaving the keys before it queued; false when there is none. For the keys
// a screen takes as commands while typed text waits for a later line editor.
bool TakeQueuedKey(uint8_t code);
// The same for an extended key (0 and its scan code).
bool TakeQueuedExtendedKey(uint8_t scanCode);

// Whether a Ctrl key is held, as the last key or mouse event said.
void SetCtrlHeld(bool held);
bool CtrlHeld();

// Scan codes of the extended keys the backends deliver.
constexpr uint8_t kScanF1 = 0x3B, kScanF2 = 0x3C, kScanF3 = 0x3D, kScanF10 = 0x44, kScanF11 = 0x85;
constexpr uint8_t kScanHome = 0x47, kScanUp = 0x48, kScanPageUp = 0x49, kScanLeft = 0x4B;
constexpr uint8_t kScanRight = 0x4D, kScanEnd = 0x4F, kScanDown = 0x50, kScanPageDown = 0x51;
constexpr uint8_t kScanInsert = 0x52, kScanDelete = 0x53;
// Not a key: a character was typed that code page 437 has no code for.
constexpr uint8_t kScanNoCode = 0xFE;

// Ctrl+O, Q, S, Y and Z give their control codes; Ctrl+Shift+Z gives Ctrl+Y's.
constexpr uint8_t kKeyCtrlO = 15, kKeyCtrlQ = 17, kKeyCtrlS = 19, kKeyCtrlY = 25, kKeyCtrlZ = 26;
