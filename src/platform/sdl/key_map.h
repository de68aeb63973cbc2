#pragma once
// What a key pressed in the window means to the program: a character code,
// an extended key (0, then its PC scan code), the instrument key, or nothing
// (printable keys arrive as typed text instead).
#include <SDL_keycode.h>

#include <cstdint>
#include <string_view>

enum class KeyKind : uint8_t { None, Code, Extended, InstrumentKey };

struct KeyMapping {
  KeyKind kind;
  uint8_t code;  // the character code or the scan code
};

// numLock: keypad digits are then text, not cursor keys.
KeyMapping MapSdlKey(SDL_Keycode key, bool numLock);

// A key pressed with Ctrl held: the control codes of the commands that have
// one (undo and redo), else nothing.
KeyMapping MapSdlControlKey(SDL_Keycode key, bool shift);

// Typed UTF-8 text as key codes: code page 437, characters without a code
// and control codes dropped. Calls push for each code, and refused (if
// any) for each character that has no code (the euro sign, for one).
void MapTypedText(std::string_view utf8, void (*push)(uint8_t code), void (*refused)() = nullptr);
