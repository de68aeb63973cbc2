#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/session.h"
#include "platform/font.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/toolkit.h"
#include "ui/zones.h"

namespace {

using DialogTest = ToolkitTest;

enum class Dialog { Message, Confirm, FileSynth };

// Brings the three kinds of answer to one number: -1 for a message, which has none, 1 or 0 for a
// confirm box, and the file-or-synth box's own 0, 1 or 2. No row expects -2.
int RunDialog(Dialog d, const std::string& message) {
  switch (d) {
    case Dialog::Message:
      MessageBox(message);
      return -1;
    case Dialog::Confirm:
      return ConfirmBox(message) ? 1 : 0;
    case Dialog::FileSynth:
      return FileSynthBox(message);
  }
  return -2;
}

struct Point {
  int x, y;
};

// Presses that every dialog ignores: outside the box, inside it but on no
// button, and on button outlines (outside their hot zones).
const Point kIgnoredPresses[] = {{20, 20},   {317, 230}, {190, 268}, {281, 258}, {202, 268},
                                 {426, 278}, {353, 268}, {300, 259}, {317, 276}};

struct ResultCase {
  const char* what;
  Dialog dialog;
  Point press;
  int want;
};

// The inner corners are one pixel inside their zones: OK's begins at (209, 260) and Cancel's ends
// at (424, 276).
const ResultCase kResultCases[] = {
    {"MessageBox OK", Dialog::Message, {317, 268}, -1},
    {"ConfirmBox OK", Dialog::Confirm, {243, 268}, 1},
    {"ConfirmBox OK, inner corner", Dialog::Confirm, {210, 261}, 1},
    {"ConfirmBox Cancel", Dialog::Confirm, {390, 268}, 0},
    {"ConfirmBox Cancel, inner corner", Dialog::Confirm, {423, 275}, 0},
    {"FileSynthBox File", Dialog::FileSynth, {236, 268}, 1},
    {"FileSynthBox Synth", Dialog::FileSynth, {317, 268}, 2},
    {"FileSynthBox Cancel", Dialog::FileSynth, {398, 268}, 0},
};

TEST_F(DialogTest, OnlyAButtonOrItsKeyAnswersAndEverythingIsPutBack) {
  for (const ResultCase& c : kResultCases) {
    ResetKeyboard();
    FillPattern();
    ResetZones();
    for (int i = 0; i < 5; ++i) AddZone(0, 0, 639, 479);  // the caller's zones
    const Screen before = TakeScreen();
    for (const Point& p : kIgnoredPresses) {
      PushPointer(1, p.x, p.y);
      PushPointer(0, p.x, p.y);
    }
    PushKeyCode('x');  // no answer: dropped
    PushExtendedKey(kScanF3);
    PushPointer(1, c.press.x, c.press.y);
    EXPECT_EQ(RunDialog(c.dialog, "Overwrite old BANK.480 ?"), c.want) << c.what;
    EXPECT_FALSE(MouseInputPending()) << c.what << ": answered before the last press";
    EXPECT_EQ(ZoneCount(), 0) << c.what;
    EXPECT_FALSE(PopupOpen()) << c.what;
    EXPECT_EQ(TakeScreen(), before) << c.what;
    EXPECT_EQ(MouseVisibilityCount(), 0) << c.what;
    EXPECT_FALSE(KeyWaiting()) << c.what << ": a key typed at a dialog is not kept for later";
    PushPointer(0, 0, 0);
  }
}

// Return and Space give the first button (the default), Esc the last:
// Cancel, or OK where it is the only one. A key typed before them is dropped.
TEST_F(DialogTest, ReturnSpaceAndEscAnswerEveryDialog) {
  const struct {
    Dialog dialog;
    uint8_t key;
    int want;
  } cases[] = {
      {Dialog::Message, 13, -1},  {Dialog::Message, 32, -1},  {Dialog::Message, 27, -1},
      {Dialog::Confirm, 13, 1},   {Dialog::Confirm, 32, 1},   {Dialog::Confirm, 27, 0},
      {Dialog::FileSynth, 13, 1}, {Dialog::FileSynth, 32, 1}, {Dialog::FileSynth, 27, 0},
  };
  for (const auto& c : cases) {
    ResetKeyboard();
    FillPattern();
    ResetZones();
    const Screen before = TakeScreen();
    PushKeyCode('a');
    PushKeyCode(c.key);
    PushKeyCode('b');  // after the answer: the next screen's
    EXPECT_EQ(RunDialog(c.dialog, "Replace it ?"), c.want) << int(c.dialog) << " " << int(c.key);
    EXPECT_EQ(TakeScreen(), before);
    EXPECT_FALSE(PopupOpen());
  }
}

TEST_F(DialogTest, AButtonHeldOnEntryAnswersOnlyInsideAButton) {
  PushPointer(1, 390, 268);  // still held from the click that opened it, over Cancel
  EXPECT_FALSE(ConfirmBox("Delete 'Piano' ?"));
  PushPointer(1, 100, 100);  // held elsewhere: ignored
  PushPointer(0, 100, 100);
  PushPointer(1, 243, 268);
  EXPECT_TRUE(ConfirmBox("Delete 'Piano' ?"));
  EXPECT_FALSE(MouseInputPending());
}

struct ButtonRow {
  Dialog dialog;
  const char* label;
  int x1, y1, x2, y2;  // outline
  // Kept as a number because not all labels are centred exactly: the confirm box's Cancel starts
  // at 368, where centring on 390 would give 366.
  int labelX;
  // The hot zone is the outline moved in by 2 pixels on each side: 281 to 353 becomes 283 to 351.
  int zx1, zy1, zx2, zy2;
};

// The rows of one dialog have to stand in the order of its zone codes, because the test below
// counts the codes up as it goes through them.
const ButtonRow kButtonRows[] = {
    {Dialog::Message, "OK", 281, 258, 353, 278, 309, 283, 260, 351, 276},
    {Dialog::Confirm, "OK", 207, 258, 279, 278, 235, 209, 260, 277, 276},
    {Dialog::Confirm, "Cancel", 354, 258, 426, 278, 368, 356, 260, 424, 276},
    {Dialog::FileSynth, "File", 200, 258, 272, 278, 220, 202, 260, 270, 276},
    {Dialog::FileSynth, "Synth", 281, 258, 353, 278, 298, 283, 260, 351, 276},
    {Dialog::FileSynth, "Cancel", 362, 258, 434, 278, 376, 364, 260, 432, 276},
};

// The text's glyphs at (x, y), white on black.
bool TextAt(int x, int y, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // The cast keeps characters above 127 from becoming negative indexes.
    const uint8_t* glyph = kFont8x8[static_cast<uint8_t>(text[i])];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        const int px = x + 8 * static_cast<int>(i) + col;
        const bool set = (glyph[row] & (0x80 >> col)) != 0;
        // Black pixels are compared too, so stray ink within a character's cell fails as well. The
        // surface is read directly, so in a session the dialog must be idle.
        if (GetPixel(px, y + row) != (set ? 15 : 0)) return false;
      }
  }
  return true;
}

// The frame the box's popup draws, one pixel inside the box.
constexpr Rect kFrame = Inset(kDialogBox, 1);

// Runs one dialog on the program thread and looks at it while it waits.
TEST(DialogSession, BoxButtonsLabelsAndZonesLieWhereTheLayoutPutsThem) {
  for (Dialog d : {Dialog::Message, Dialog::Confirm, Dialog::FileSynth}) {
    Session s([d] {
      // The program thread sets up the mouse itself, as the box needs a pointer to be answered.
      MouseReset();
      MouseShow();
      RunDialog(d, "Import from ?");
    });
    s.WaitIdle();
    EXPECT_EQ(s.Pixel(184, 215), 0) << "margin";
    EXPECT_EQ(s.Pixel(185, 216), 15) << "frame";
    EXPECT_EQ(s.Pixel(449, 291), 15) << "frame";
    EXPECT_EQ(s.Pixel(450, 292), 0) << "margin";
    // 13 characters of 8 pixels are 104 wide, so half of that, 4 * 13 = 52, is taken from the
    // centre.
    EXPECT_TRUE(TextAt(317 - 4 * 13, 230, "Import from ?"));
    ZoneCode code = 0;
    const ButtonRow* first = nullptr;
    for (const ButtonRow& b : kButtonRows) {
      if (b.dialog != d) continue;
      if (!first) first = &b;
      // Zone codes start at 1, so the first button of each dialog has code 1.
      ++code;
      EXPECT_EQ(s.Pixel(b.x1, b.y1), 15) << b.label;
      EXPECT_EQ(s.Pixel(b.x2, b.y2), 15) << b.label;
      EXPECT_EQ(s.Pixel(b.x1 + 1, b.y1 + 1), 0) << b.label;
      EXPECT_TRUE(TextAt(b.labelX, 265, b.label)) << b.label;
      const HotZone z = ZoneAt(code);
      EXPECT_EQ(z.x1, b.zx1) << b.label;
      EXPECT_EQ(z.y1, b.zy1) << b.label;
      EXPECT_EQ(z.x2, b.zx2) << b.label;
      EXPECT_EQ(z.y2, b.zy2) << b.label;
    }
    EXPECT_EQ(ZoneCount(), code);
    ASSERT_NE(first, nullptr);
    // One pixel inside the zone's corner, so the corner itself can be looked at.
    s.MoveTo(first->zx1 + 1, first->zy1 + 1);
    s.WaitIdle();
    EXPECT_EQ(s.Pixel(first->zx1, first->zy1), 15) << "highlighted under the pointer";
    EXPECT_EQ(s.Pixel(first->zx2, first->zy2), 15);
    // The highlight turns the zone's black ground white. If the outline belonged to the zone, it
    // would have turned black.
    EXPECT_EQ(s.Pixel(first->x1, first->y1), 15) << "the outline itself is not in the zone";
    s.Press(first->zx1 + 1, first->zy1 + 1);
    EXPECT_EQ(s.WaitExit(), 0);
  }
}

// What a message shows: its lines, centred at x = 317, 10 pixels apart.
struct MessageCase {
  std::string message;
  std::vector<std::string> lines;
};

// The box for a message of n lines: two at its own height, one more line
// height upwards for each further line.
Rect BoxOfLines(size_t n) {
  Rect box = kDialogBox;
  // Only the top moves, by 10 rows for each line after the second. Six lines put it at 215 - 40 =
  // 175, and the buttons stay where they are.
  if (n > 2) box.y1 = static_cast<int16_t>(box.y1 - 10 * static_cast<int>(n - 2));
  return box;
}

int LineY(size_t n, size_t i) {
  // The first line lies 15 rows below the box's top. From two lines on, the last one is therefore
  // at y = 240 whatever their number: six lines start at 190.
  return BoxOfLines(n).y1 + 15 + 10 * static_cast<int>(i);
}

// Messages of two lines keep their layout; a longer one (the library's
// notice that it was damaged and moved aside, with the place it went to)
// is shown whole on as many lines as it needs.
TEST(DialogSession, MessagesAreCentredAndLongOnesStayInsideTheBox) {
  const std::string name32 = "C:\\SOUNDS\\LIBRARY\\ORGANS2025.480";
  // A line holds 32 characters. "Overwrite old " takes 14, so the long name is cut after 18 of its
  // characters. A name that fits on a line of its own moves down whole, as BRASS.480 does with its
  // folders.
  const MessageCase cases[] = {
      {"Open", {"Open"}},
      {std::string(32, 'M'), {std::string(32, 'M')}},
      {"No sound selected !", {"No sound selected !"}},
      {"Cannot open SOUNDS\\LIBRARY\\BRASS.480 !", {"Cannot open", "SOUNDS\\LIBRARY\\BRASS.480 !"}},
      {"Overwrite old " + name32 + " ?",
       {"Overwrite old " + name32.substr(0, 18), name32.substr(18) + " ?"}},
      {std::string(100, 'W'),
       {std::string(32, 'W'), std::string(32, 'W'), std::string(32, 'W'), std::string(4, 'W')}},
      {"the library was damaged; it was moved to "
       "/home/ann/.local/share/tavrel/library.sqlite.damaged-20261226 and is made again from "
       "its folders",
       {"the library was damaged; it was", "moved to", "/home/ann/.local/share/tavrel/li",
        "brary.sqlite.damaged-20261226", "and is made again from its", "folders"}},
  };
  for (const MessageCase& c : cases) {
    Session s([&c] {
      MouseReset();
      MouseShow();
      // Gives the area around the box known colours, so that drawing outside it would show.
      FillPattern();
      MessageBox(c.message);
    });
    s.WaitIdle();
    const size_t n = c.lines.size();
    for (size_t i = 0; i < n; ++i) {
      const std::string& line = c.lines[i];
      EXPECT_TRUE(TextAt(317 - 4 * static_cast<int>(line.size()), LineY(n, i), line))
          << c.message << ": line " << i;
    }
    if (n == 1) {
      // A single line uses the upper place and leaves the second one empty.
      EXPECT_TRUE(BlankAt(317, 240)) << c.message << ": no second line";
    }
    const Rect box = BoxOfLines(n);
    const Rect frame = Inset(box, 1);
    // Goes 3 pixels beyond the box on each side, to see that the background begins right at its
    // edge.
    for (int y = box.y1 - 3; y <= box.y2 + 3; ++y)
      for (int x = box.x1 - 3; x <= box.x2 + 3; ++x) {
        const bool inFrame = x > frame.x1 && x < frame.x2 && y > frame.y1 && y < frame.y2;
        const bool onFrame = (x == frame.x1 || x == frame.x2)   ? (y >= frame.y1 && y <= frame.y2)
                             : (y == frame.y1 || y == frame.y2) ? (x >= frame.x1 && x <= frame.x2)
                                                                : false;
        const bool inBox = x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2;
        // Text and buttons lie in here and are checked elsewhere.
        if (inFrame) continue;
        // From the inside out: a white frame, one black pixel of margin, then the untouched
        // pattern.
        const uint8_t want = onFrame ? 15 : inBox ? 0 : PatternAt(x, y);
        ASSERT_EQ(s.Pixel(x, y), want) << c.message << " at " << x << "," << y;
      }
    s.Press(317, 268);
    EXPECT_EQ(s.WaitExit(), 0);
  }
}

// The columns of the first and the last white pixel between the frame's
// sides in the 8 rows from y; -1 when there is none.
struct InkSpan {
  int first = -1, last = -1;
  bool operator==(const InkSpan&) const = default;
};

InkSpan InkOnScreen(const Session& s, int y) {
  InkSpan span;
  // The frame's columns are the same for each box height, so kFrame serves for taller boxes too.
  for (int row = y; row < y + 8; ++row)
    for (int x = kFrame.x1 + 1; x < kFrame.x2; ++x)
      if (s.Pixel(x, row) == 15) {
        if (span.first < 0 || x < span.first) span.first = x;
        if (x > span.last) span.last = x;
      }
  return span;
}

// Works out from the font where the ink should be. Glyphs may have blank columns at their sides,
// so the ink can begin to the right of x.
InkSpan InkOfText(int x, const std::string& text) {
  InkSpan span;
  for (size_t i = 0; i < text.size(); ++i)
    for (int col = 0; col < 8; ++col)
      for (int row = 0; row < 8; ++row)
        if (kFont8x8[static_cast<uint8_t>(text[i])][row] & (0x80 >> col)) {
          const int px = x + 8 * static_cast<int>(i) + col;
          if (span.first < 0 || px < span.first) span.first = px;
          if (px > span.last) span.last = px;
        }
  return span;
}

bool FrameWhole(const Session& s, const Rect& frame) {
  for (int x = frame.x1; x <= frame.x2; ++x)
    if (s.Pixel(x, frame.y1) != 15 || s.Pixel(x, frame.y2) != 15) return false;
  for (int y = frame.y1; y <= frame.y2; ++y)
    if (s.Pixel(frame.x1, y) != 15 || s.Pixel(frame.x2, y) != 15) return false;
  return true;
}

// A message without spaces in lines of 32 characters.
std::vector<std::string> Chunks(const std::string& message) {
  std::vector<std::string> lines;
  // The last piece may be shorter: 65 characters give lines of 32, 32 and 1.
  for (size_t i = 0; i < message.size(); i += kDialogLineChars)
    lines.push_back(message.substr(i, kDialogLineChars));
  return lines;
}

// Every length a message box takes, up to the longest it is given: each
// line's ink lies between the frame's sides with at least one blank column
// on either side, and the frame stays whole.
TEST(DialogSession, EveryMessageLengthStaysInsideTheFrame) {
  std::vector<MessageCase> cases;
  for (int n = 1; n <= 40; ++n) {
    const std::string m(static_cast<size_t>(n), 'M');
    cases.push_back({m, Chunks(m)});
  }
  // Lengths on both sides of a full line, and 255, which takes eight lines.
  for (int n : {63, 64, 65, 96, 97, 100, 255}) {
    const std::string m(static_cast<size_t>(n), 'W');
    cases.push_back({m, Chunks(m)});
  }
  cases.push_back({"Cannot open ORGANS_2025_AB.480 !", {"Cannot open ORGANS_2025_AB.480 !"}});
  cases.push_back(
      {"Overwrite old C:\\SOUNDS\\ORGANS.480 ?", {"Overwrite old", "C:\\SOUNDS\\ORGANS.480 ?"}});
  // One session shows all the messages in turn. The thread reads the list by reference, so the
  // list is complete before the session starts and is not changed afterwards.
  Session s([&cases] {
    MouseReset();
    MouseShow();
    for (const MessageCase& c : cases) {
      MessageBox(c.message);
      // Without this the button still held from one OK would answer the next box as soon as it
      // opened.
      WaitRelease();
    }
  });
  // Goes through the messages in the thread's order; each press below lets the thread move on to
  // the next box.
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.message.size()) + " characters: " + c.message);
    s.WaitIdle();
    const size_t n = c.lines.size();
    EXPECT_TRUE(FrameWhole(s, Inset(BoxOfLines(n), 1)));
    for (size_t i = 0; i < n; ++i) {
      const int y = LineY(n, i);
      const int x = 317 - 4 * static_cast<int>(c.lines[i].size());
      const InkSpan want = InkOfText(x, c.lines[i]);
      EXPECT_EQ(InkOnScreen(s, y), want) << "line " << i;
      // Column kFrame.x1 + 1 has to stay blank, so the ink starts at least two columns inside the
      // frame. The right side is held to the same rule.
      EXPECT_GT(want.first, kFrame.x1 + 1) << "line " << i;
      EXPECT_LT(want.last, kFrame.x2 - 1) << "line " << i;
      EXPECT_TRUE(TextAt(x, y, c.lines[i])) << "line " << i;
    }
    s.Press(317, 268);
    // The thread is waiting for this release before it opens the next box.
    s.Release(317, 268);
  }
  EXPECT_EQ(s.WaitExit(), 0);
}

}  // namespace
