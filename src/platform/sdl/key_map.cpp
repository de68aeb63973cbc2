/*
 * Turns SDL key codes and typed text into the program's own key codes. Plain keys and Control
 * combinations are looked up in constant tables, where the first matching row wins and None means
 * that no row matched. Typed text is decoded from UTF-8 and converted to CP437 one character at a
 * time, each result going straight to a callback. Nothing is kept between calls.
 */
#include "platform/sdl/key_map.h"

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {

struct KeyRow {
  SDL_Keycode key;
  KeyMapping mapping;
};

constexpr KeyMapping Code(uint8_t c) {
  return {KeyKind::Code, c};
}
constexpr KeyMapping Scan(uint8_t s) {
  return {KeyKind::Extended, s};
}

constexpr KeyRow kKeyTable[] = {
    {SDLK_RETURN, Code(13)},
    {SDLK_KP_ENTER, Code(13)},
    {SDLK_ESCAPE, Code(27)},
    {SDLK_BACKSPACE, Code(8)},
    {SDLK_TAB, Code(9)},
    {SDLK_F1, Scan(kScanF1)},
    {SDLK_F2, Scan(kScanF2)},
    {SDLK_F3, Scan(kScanF3)},
    {SDLK_F4, Scan(0x3E)},
    {SDLK_F5, Scan(0x3F)},
    {SDLK_F6, Scan(0x40)},
    {SDLK_F7, Scan(0x41)},
    {SDLK_F8, Scan(0x42)},
    {SDLK_F9, Scan(0x43)},
    {SDLK_F10, Scan(kScanF10)},
    {SDLK_F11, Scan(kScanF11)},
    {SDLK_F12, {KeyKind::InstrumentKey, 0}},
    {SDLK_HOME, Scan(kScanHome)},
    {SDLK_UP, Scan(kScanUp)},
    {SDLK_PAGEUP, Scan(kScanPageUp)},
    {SDLK_LEFT, Scan(kScanLeft)},
    {SDLK_RIGHT, Scan(kScanRight)},
    {SDLK_END, Scan(kScanEnd)},
    {SDLK_DOWN, Scan(kScanDown)},
    {SDLK_PAGEDOWN, Scan(kScanPageDown)},
    {SDLK_INSERT, Scan(kScanInsert)},
    {SDLK_DELETE, Scan(kScanDelete)},
};

// The keypad's second meaning while Num Lock is off.
constexpr KeyRow kKeypadTable[] = {
    {SDLK_KP_7, Scan(kScanHome)},   {SDLK_KP_8, Scan(kScanUp)},
    {SDLK_KP_9, Scan(kScanPageUp)}, {SDLK_KP_4, Scan(kScanLeft)},
    {SDLK_KP_6, Scan(kScanRight)},  {SDLK_KP_1, Scan(kScanEnd)},
    {SDLK_KP_2, Scan(kScanDown)},   {SDLK_KP_3, Scan(kScanPageDown)},
    {SDLK_KP_0, Scan(kScanInsert)}, {SDLK_KP_PERIOD, Scan(kScanDelete)},
};

struct ControlKeyRow {
  SDL_Keycode key;
  bool shift;
  uint8_t code;
};

// A row matches only with its exact Shift state: Z with Shift gives kKeyCtrlY, while O with Shift
// has no row and gives None.
constexpr ControlKeyRow kControlKeyTable[] = {
    {SDLK_z, false, kKeyCtrlZ}, {SDLK_z, true, kKeyCtrlY},  {SDLK_y, false, kKeyCtrlY},
    {SDLK_y, true, kKeyCtrlY},  {SDLK_o, false, kKeyCtrlO}, {SDLK_q, false, kKeyCtrlQ},
    {SDLK_s, false, kKeyCtrlS},
};

}  // namespace

KeyMapping MapSdlControlKey(SDL_Keycode key, bool shift) {
  for (const ControlKeyRow& row : kControlKeyTable)
    if (row.key == key && row.shift == shift) return Code(row.code);
  return {KeyKind::None, 0};
}

// The keypad table is tried only while Num Lock is off: SDLK_KP_7 then gives kScanHome, but None
// while it is on. SDLK_KP_ENTER is in the main table, so it works either way.
KeyMapping MapSdlKey(SDL_Keycode key, bool numLock) {
  for (const KeyRow& row : kKeyTable)
    if (row.key == key) return row.mapping;
  if (!numLock)
    for (const KeyRow& row : kKeypadTable)
      if (row.key == key) return row.mapping;
  return {KeyKind::None, 0};
}

// push must be set; refused may be null.
void MapTypedText(std::string_view utf8, void (*push)(uint8_t code), void (*refused)()) {
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t ch;
    // DecodeUtf8 has to move pos on even when it fails, as the loop has no step of its own.
    if (!DecodeUtf8(utf8, pos, ch)) continue;
    // An é is 0x82 in CP437 and is pushed; a negative result calls refused, unless the character
    // is itself a control character, which is dropped silently.
    const int code = UnicodeToCp437(ch);
    // Codes below 0x20 are keys (Enter, Esc...), never typed text.
    if (code >= 0x20)
      push(static_cast<uint8_t>(code));
    else if (refused && code < 0 && ch >= 0x20)
      refused();
  }
}
