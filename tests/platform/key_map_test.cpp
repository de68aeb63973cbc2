#include "platform/sdl/key_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct KeyCase {
  SDL_Keycode key;
  bool numLock;
  KeyKind kind;
  uint8_t code;
};

TEST(KeyMap, KeysWithCodesAndScanCodes) {
  // Kind and code count together: 0x48 as Extended is Up, but as a plain Code it would be the
  // letter H. F1 to F10 run from 0x3B to 0x44 without a gap; F11 does not follow on at 0x45.
  const KeyCase cases[] = {
      {SDLK_RETURN, false, KeyKind::Code, 13},
      {SDLK_KP_ENTER, true, KeyKind::Code, 13},
      {SDLK_ESCAPE, false, KeyKind::Code, 27},
      {SDLK_BACKSPACE, false, KeyKind::Code, 8},
      {SDLK_TAB, false, KeyKind::Code, 9},
      {SDLK_F1, false, KeyKind::Extended, 0x3B},
      {SDLK_F2, false, KeyKind::Extended, 0x3C},
      {SDLK_F3, false, KeyKind::Extended, 0x3D},
      {SDLK_F10, false, KeyKind::Extended, 0x44},
      {SDLK_F11, false, KeyKind::Extended, 0x85},
      {SDLK_HOME, false, KeyKind::Extended, 0x47},
      {SDLK_UP, false, KeyKind::Extended, 0x48},
      {SDLK_PAGEUP, false, KeyKind::Extended, 0x49},
      {SDLK_LEFT, false, KeyKind::Extended, 0x4B},
      {SDLK_RIGHT, false, KeyKind::Extended, 0x4D},
      {SDLK_END, false, KeyKind::Extended, 0x4F},
      {SDLK_DOWN, false, KeyKind::Extended, 0x50},
      {SDLK_PAGEDOWN, false, KeyKind::Extended, 0x51},
      {SDLK_INSERT, false, KeyKind::Extended, 0x52},
      {SDLK_DELETE, false, KeyKind::Extended, 0x53},
      {SDLK_F12, false, KeyKind::InstrumentKey, 0},
      // The keypad: cursor keys without Num Lock, digits (typed text) with it.
      {SDLK_KP_8, false, KeyKind::Extended, 0x48},
      {SDLK_KP_PERIOD, false, KeyKind::Extended, 0x53},
      {SDLK_KP_8, true, KeyKind::None, 0},
      // Printable keys come as typed text, not as key presses.
      {SDLK_a, false, KeyKind::None, 0},
      {SDLK_SPACE, false, KeyKind::None, 0},
      {SDLK_LSHIFT, false, KeyKind::None, 0},
  };
  for (const KeyCase& c : cases) {
    const KeyMapping m = MapSdlKey(c.key, c.numLock);
    EXPECT_EQ(m.kind, c.kind) << "key " << c.key;
    EXPECT_EQ(m.code, c.code) << "key " << c.key;
  }
}

struct ControlCase {
  SDL_Keycode key;
  bool shift;
  KeyKind kind;
  uint8_t code;
};

// With Ctrl held: undo and redo give their control codes, the rest nothing.
TEST(KeyMap, CtrlZUndoesCtrlYAndCtrlShiftZRedo) {
  // Shift turns Z's 26 into 25 but leaves Y's 25 alone. Return gives nothing here, though the
  // plain mapping gives 13.
  const ControlCase cases[] = {
      {SDLK_z, false, KeyKind::Code, 26},     {SDLK_z, true, KeyKind::Code, 25},
      {SDLK_y, false, KeyKind::Code, 25},     {SDLK_y, true, KeyKind::Code, 25},
      {SDLK_a, false, KeyKind::None, 0},      {SDLK_x, true, KeyKind::None, 0},
      {SDLK_RETURN, false, KeyKind::None, 0},
  };
  for (const ControlCase& c : cases) {
    const KeyMapping m = MapSdlControlKey(c.key, c.shift);
    EXPECT_EQ(m.kind, c.kind) << "key " << c.key << (c.shift ? " with Shift" : "");
    EXPECT_EQ(m.code, c.code) << "key " << c.key << (c.shift ? " with Shift" : "");
  }
}

// At namespace scope, so that the callback can append to it without a capture.
std::vector<uint8_t> gTyped;

struct TextCase {
  std::string utf8;
  std::vector<uint8_t> codes;
};

TEST(KeyMap, TypedTextBecomesCodePage437) {
  // The literal is split before b because a hex escape takes in every hex digit that follows it.
  const TextCase cases[] = {
      {"Piano 2", {'P', 'i', 'a', 'n', 'o', ' ', '2'}},
      {"\xC3\xA9\xC3\xBC\xC2\xA3", {0x82, 0x81, 0x9C}},  // é ü £
      {"\xC2\xA2\xC2\xA5\xC2\xBB", {0x9B, 0x9D, 0xAF}},  // ¢ ¥ »
      {"a\xE2\x82\xAC"
       "b",
       {'a', 'b'}},          // € has no code
      {"\xE2\x99\xAA", {}},  // ♪ is code 13: a key, not text
      {"\xFF"
       "x",
       {'x'}},  // a malformed byte
  };
  for (const TextCase& c : cases) {
    // Codes are appended, so without this the second row would still hold the seven from "Piano
    // 2".
    gTyped.clear();
    MapTypedText(c.utf8, [](uint8_t code) { gTyped.push_back(code); });
    EXPECT_EQ(gTyped, c.codes) << c.utf8;
  }
}

// A character without a code is told, in its place among the others, so
// that the name it was typed into can say so.
TEST(KeyMap, ACharacterWithoutACodeIsToldWhereItWasTyped) {
  gTyped.clear();
  MapTypedText(
      "a\xE2\x82\xAC"
      "b\xE2\x99\xAA",
      [](uint8_t code) { gTyped.push_back(code); }, [] { gTyped.push_back(0); });
  EXPECT_EQ(gTyped, (std::vector<uint8_t>{'a', 0, 'b'})) << "the euro sign told, the key code not";
}

}  // namespace
