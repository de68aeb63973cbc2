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

TEST_F(DialogTest, OnlyAButtonAnswersAndEverythingIsPutBack) {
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
    PushKeyCode(27);
    PushKeyCode(13);
    PushPointer(1, c.press.x, c.press.y);
    EXPECT_EQ(RunDialog(c.dialog, "Overwrite old BANK.480 ?"), c.want) << c.what;
    EXPECT_FALSE(MouseInputPending()) << c.what << ": answered before the last press";
    EXPECT_EQ(ZoneCount(), 0) << c.what;
    EXPECT_FALSE(PopupOpen()) << c.what;
    EXPECT_EQ(TakeScreen(), before) << c.what;
    EXPECT_EQ(MouseVisibilityCount(), 0) << c.what;
    ASSERT_TRUE(KeyWaiting()) << c.what << ": the keyboard was read";
    EXPECT_EQ(ReadKey(), 27);
    EXPECT_EQ(ReadKey(), 13);
    PushPointer(0, 0, 0);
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
  int labelX;
  int zx1, zy1, zx2, zy2;
};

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
    const uint8_t* glyph = kFont8x8[static_cast<uint8_t>(text[i])];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        const int px = x + 8 * static_cast<int>(i) + col;
        const bool set = (glyph[row] & (0x80 >> col)) != 0;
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
      MouseReset();
      MouseShow();
      RunDialog(d, "Import from ?");
    });
    s.WaitIdle();
    EXPECT_EQ(s.Pixel(184, 215), 0) << "margin";
    EXPECT_EQ(s.Pixel(185, 216), 15) << "frame";
    EXPECT_EQ(s.Pixel(449, 291), 15) << "frame";
    EXPECT_EQ(s.Pixel(450, 292), 0) << "margin";
    EXPECT_TRUE(TextAt(317 - 4 * 13, 230, "Import from ?"));
    ZoneCode code = 0;
    const ButtonRow* first = nullptr;
    for (const ButtonRow& b : kButtonRows) {
      if (b.dialog != d) continue;
      if (!first) first = &b;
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
    s.MoveTo(first->zx1 + 1, first->zy1 + 1);
    s.WaitIdle();
    EXPECT_EQ(s.Pixel(first->zx1, first->zy1), 15) << "highlighted under the pointer";
    EXPECT_EQ(s.Pixel(first->zx2, first->zy2), 15);
    EXPECT_EQ(s.Pixel(first->x1, first->y1), 15) << "the outline itself is not in the zone";
    s.Press(first->zx1 + 1, first->zy1 + 1);
    EXPECT_EQ(s.WaitExit(), 0);
  }
}

// What a message of a given length shows: the x of each line at y = 230, 240.
struct MessageCase {
  std::string message;
  std::vector<std::string> lines;
};

TEST(DialogSession, MessagesAreCentredAndLongOnesStayInsideTheBox) {
  const std::string name32 = "C:\\SOUNDS\\LIBRARY\\ORGANS2025.480";
  const MessageCase cases[] = {
      {"Open", {"Open"}},
      {std::string(32, 'M'), {std::string(32, 'M')}},
      {"No sound selected !", {"No sound selected !"}},
      {"Cannot open SOUNDS\\LIBRARY\\BRASS.480 !", {"Cannot open", "SOUNDS\\LIBRARY\\BRASS.480 !"}},
      {"Overwrite old " + name32 + " ?",
       {"Overwrite old " + name32.substr(0, 18), name32.substr(18) + " ?"}},
      {std::string(100, 'W'), {std::string(32, 'W'), std::string(32, 'W')}},
  };
  for (const MessageCase& c : cases) {
    Session s([&c] {
      MouseReset();
      MouseShow();
      FillPattern();
      MessageBox(c.message);
    });
    s.WaitIdle();
    for (size_t i = 0; i < c.lines.size(); ++i) {
      const std::string& line = c.lines[i];
      EXPECT_TRUE(
          TextAt(317 - 4 * static_cast<int>(line.size()), 230 + 10 * static_cast<int>(i), line))
          << c.message << ": line " << i;
    }
    if (c.lines.size() == 1) {
      EXPECT_TRUE(BlankAt(317, 240)) << c.message << ": no second line";
    }
    for (int y = 212; y <= 295; ++y)
      for (int x = 181; x <= 453; ++x) {
        const bool inFrame = x > 185 && x < 449 && y > 216 && y < 291;
        const bool onFrame = (x == 185 || x == 449)   ? (y >= 216 && y <= 291)
                             : (y == 216 || y == 291) ? (x >= 185 && x <= 449)
                                                      : false;
        const bool inBox = x >= 184 && x <= 450 && y >= 215 && y <= 292;
        if (inFrame) continue;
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
  for (int row = y; row < y + 8; ++row)
    for (int x = kFrame.x1 + 1; x < kFrame.x2; ++x)
      if (s.Pixel(x, row) == 15) {
        if (span.first < 0 || x < span.first) span.first = x;
        if (x > span.last) span.last = x;
      }
  return span;
}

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

bool FrameWhole(const Session& s) {
  for (int x = kFrame.x1; x <= kFrame.x2; ++x)
    if (s.Pixel(x, kFrame.y1) != 15 || s.Pixel(x, kFrame.y2) != 15) return false;
  for (int y = kFrame.y1; y <= kFrame.y2; ++y)
    if (s.Pixel(kFrame.x1, y) != 15 || s.Pixel(kFrame.x2, y) != 15) return false;
  return true;
}

// Every length a message box takes, up to the longest it is given: each
// line's ink lies between the frame's sides with at least one blank column
// on either side, and the frame stays whole.
TEST(DialogSession, EveryMessageLengthStaysInsideTheFrame) {
  std::vector<std::string> messages;
  for (int n = 1; n <= 40; ++n) messages.push_back(std::string(static_cast<size_t>(n), 'M'));
  for (int n : {63, 64, 65, 100, 255}) messages.push_back(std::string(static_cast<size_t>(n), 'W'));
  messages.push_back("Cannot open ORGANS_2025_AB.480 !");        // 32
  messages.push_back("Overwrite old C:\\SOUNDS\\ORGANS.480 ?");  // wrapped at its space
  Session s([&messages] {
    MouseReset();
    MouseShow();
    for (const std::string& m : messages) {
      MessageBox(m);
      WaitRelease();
    }
  });
  for (const std::string& m : messages) {
    SCOPED_TRACE(std::to_string(m.size()) + " characters: " + m);
    s.WaitIdle();
    EXPECT_TRUE(FrameWhole(s));
    std::vector<std::string> lines = {m.substr(0, kDialogLineChars)};
    if (m.size() > static_cast<size_t>(kDialogLineChars)) {
      const size_t space = m.rfind(' ', kDialogLineChars);
      const size_t n = kDialogLineChars;
      const bool atSpace = space != std::string::npos && m.size() - space - 1 <= n;
      lines = {m.substr(0, atSpace ? space : n), m.substr(atSpace ? space + 1 : n, n)};
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      const int y = 230 + 10 * static_cast<int>(i);
      const int x = 317 - 4 * static_cast<int>(lines[i].size());
      const InkSpan want = InkOfText(x, lines[i]);
      EXPECT_EQ(InkOnScreen(s, y), want) << "line " << i;
      EXPECT_GT(want.first, kFrame.x1 + 1) << "line " << i;
      EXPECT_LT(want.last, kFrame.x2 - 1) << "line " << i;
      EXPECT_TRUE(TextAt(x, y, lines[i])) << "line " << i;
    }
    s.Press(317, 268);
    s.Release(317, 268);
  }
  EXPECT_EQ(s.WaitExit(), 0);
}

}  // namespace
