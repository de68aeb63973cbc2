/*
 * Checks the one-line text editor by queuing keys, running EditLine on a box and comparing the
 * string and the pixels it leaves. The fixture tests load the whole key list, closing Enter
 * included, before the call, because EditLine does not return until it reads Enter. The last test
 * runs the editor inside a Session instead, so it can look at the screen between keys; there it
 * waits for idle before each look.
 */
#include "ui/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/session.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"
#include "ui/mouse.h"
#include "ui/toolkit.h"

namespace {

using LineEditorTest = ToolkitTest;

constexpr uint8_t kEnter = 13, kEsc = 27, kBackspace = 8, kTab = 9;
constexpr uint8_t kCursor = 0xDB;
constexpr int kExtended = -1;  // in a key list: 0 and the scan code that follows

const std::string k16 = "ABCDEFGHIJKLMNOP";
const std::string k20 = "ABCDEFGHIJKLMNOPQRST";

struct EditCase {
  const char* what;
  std::string start;
  int width;              // x2 - x1 of the box
  std::vector<int> keys;  // codes; kExtended, scan code for an extended key
  std::string want;       // Enter is pushed after the keys
};

// The limits in these rows fit width / 8 - 1 in whole numbers: 136 gives 16, 104 gives 12 and 266
// gives 32. The limit stops typing but does not shorten the start text, so k20 needs five
// Backspaces to come down to 15 characters before Y goes in as the 16th.
const EditCase kEditCases[] = {
    {"typing appends", "Pi", 136, {'a', 'n', 'o'}, "Piano"},
    {"Enter at once keeps the text", "Piano", 136, {}, "Piano"},
    {"Esc empties the text", "Piano", 136, {kEsc}, ""},
    {"typing goes on after Esc", "Piano", 136, {kEsc, 'O', 'r'}, "Or"},
    {"Backspace removes the last character", "Piano", 136, {kBackspace, kBackspace}, "Pia"},
    {"Backspace on an empty text", "", 136, {kBackspace, kBackspace, 'x'}, "x"},
    {"a 136-pixel box stops at 16",
     "",
     136,
     {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q'},
     k16},
    {"at the limit a Backspace makes room",
     k16,
     136,
     {'X', kBackspace, 'Y', 'Z'},
     "ABCDEFGHIJKLMNOY"},
    {"a 104-pixel box stops at 12", "BANK1.480", 104, {'1', '2', '3', '4'}, "BANK1.480123"},
    {"the name field stops at 32", "", 266, std::vector<int>(40, 'n'), std::string(32, 'n')},
    {"extended keys are taken whole",
     "ab",
     136,
     {kExtended, kScanUp, kExtended, kScanF3, kExtended, kScanDelete, 'c'},
     "abc"},
    {"control keys do nothing, 127 is a character", "ab", 136, {kTab, 1, 31, 127}, "ab\x7F"},
    {"upper-half characters are appended", "", 136, {0x82, 0xE1, 0xFF}, "\x82\xE1\xFF"},
    {"a text over the limit takes no more", k20, 136, {'X'}, k20},
    {"a text over the limit still loses characters",
     k20,
     136,
     {kBackspace, 'X', kBackspace, kBackspace, kBackspace, kBackspace, 'Y'},
     "ABCDEFGHIJKLMNOY"},
    {"Esc empties a text over the limit", k20, 136, {kEsc, 'Z'}, "Z"},
};

void PushKeys(const std::vector<int>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == kExtended) {
      // kExtended uses up the entry after it, so it must not be the last in a list: the inner ++i
      // would then index past the end.
      PushExtendedKey(static_cast<uint8_t>(keys[++i]));
    } else {
      PushKeyCode(static_cast<uint8_t>(keys[i]));
    }
  }
  PushKeyCode(kEnter);
}

TEST_F(LineEditorTest, KeysActByTheTable) {
  for (const EditCase& c : kEditCases) {
    // A failing case may leave keys behind; the reset keeps them out of the next one.
    ResetKeyboard();
    std::string text = c.start;
    PushKeys(c.keys);
    EditLine(100, 200, static_cast<int16_t>(100 + c.width), 210, text);
    EXPECT_EQ(text, c.want) << c.what;
    EXPECT_FALSE(KeyInputPending()) << c.what << ": keys left over";
    EXPECT_EQ(MouseVisibilityCount(), 0) << c.what;
  }
}

TEST_F(LineEditorTest, TheEndShowsTheTextWithoutCursorInTheClearedBox) {
  FillPattern();
  std::string text = "Bell";
  PushKeys({'s', 0x82});
  EditLine(100, 200, 236, 210, text);
  const std::string shown = "Bells\x82";
  for (size_t i = 0; i < shown.size(); ++i)
    EXPECT_TRUE(GlyphAt(100 + 8 * static_cast<int>(i), 200, static_cast<uint8_t>(shown[i]))) << i;
  // Six characters of 8 pixels end at x = 147, so the cleared part starts at 148, where the cursor
  // stood, and includes x2 and y2 themselves. The three pattern pixels checked next lie just
  // outside the box.
  for (int y = 200; y <= 210; ++y)
    for (int x = 100 + 8 * 6; x <= 236; ++x) ASSERT_EQ(GetPixel(x, y), 0) << x << "," << y;
  EXPECT_EQ(GetPixel(99, 200), PatternAt(99, 200));
  EXPECT_EQ(GetPixel(237, 210), PatternAt(237, 210));
  EXPECT_EQ(GetPixel(100, 211), PatternAt(100, 211));
}

TEST_F(LineEditorTest, ATextOverTheLimitIsShownWhole) {
  std::string text = k20;
  PushKeys({});
  EditLine(100, 200, 236, 210, text);
  // Column 19 starts at x = 252, beyond the box's x2 of 236.
  EXPECT_TRUE(GlyphAt(100 + 8 * 19, 200, 'T')) << "the 20th character, outside the box";
}

// While the edit runs: the cursor follows the text, the pointer stays hidden,
// and the mouse does nothing.
TEST(LineEditorSession, TheCursorFollowsTheTextAndThePointerIsHidden) {
  // Declared before the session so that it is destroyed after it; the lambda holds a reference to
  // it.
  std::string text = "Organ";
  Session s([&text] {
    MouseReset();
    MouseShow();
    EditLine(100, 200, 236, 210, text);
  });
  s.WaitIdle();
  EXPECT_TRUE(GlyphAt(100 + 8 * 4, 200, 'n'));
  EXPECT_TRUE(GlyphAt(100 + 8 * 5, 200, kCursor));
  // One hide below the 0 expected at the end, so the editor has to balance its hide with a show.
  EXPECT_EQ(MouseVisibilityCount(), -1);
  s.Type("\x84");
  s.WaitIdle();
  EXPECT_TRUE(GlyphAt(100 + 8 * 5, 200, 0x84)) << "drawn with the font's own glyph";
  EXPECT_TRUE(GlyphAt(100 + 8 * 6, 200, kCursor));
  s.Click(120, 205);
  s.Press(300, 300);
  s.WaitIdle();
  EXPECT_EQ(MouseVisibilityCount(), -1);
  // The two Backspaces take off 0x84 and then n, so the cursor goes from column 6 back to 4 and
  // column 5 must be wiped.
  s.Key(kBackspace);
  s.Key(kBackspace);
  s.WaitIdle();
  EXPECT_TRUE(GlyphAt(100 + 8 * 4, 200, kCursor));
  EXPECT_TRUE(BlankAt(100 + 8 * 5, 200));
  s.Enter();
  // The editor writes to text, so the string is compared only after the session has ended.
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(text, "Orga");
  EXPECT_EQ(MouseVisibilityCount(), 0);
  EXPECT_TRUE(BlankAt(100 + 8 * 4, 200)) << "no cursor after Enter";
}

}  // namespace
