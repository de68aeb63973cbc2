/*
 * Draws popups and pull-down menus over a patterned screen, then reads pixels, glyphs and hot
 * zones back to check where they landed. FillPattern gives each pixel a colour that PatternAt can
 * work out again, so a pixel the toolkit should leave alone can be told from one it drew. The
 * fixture tests call the toolkit directly and look at the surface between opening and closing, or
 * compare it with a copy taken before. The session test opens the Help menu with pointer input
 * instead and finds it in a shifted place.
 */
#include "ui/popup.h"

#include <gtest/gtest.h>

#include <string_view>

#include "driver/session.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"
#include "ui/toolkit.h"
#include "ui/zones.h"

namespace {

using PopupTest = ToolkitTest;

struct PixelCase {
  int x, y;
  int colour;  // -1: the pattern that was there
  const char* what;
};

// A negative colour is looked up with PatternAt, so such a row holds only after FillPattern and
// where nothing has been drawn since. EXPECT rather than ASSERT lets one run report every wrong
// row.
void ExpectPixels(const PixelCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const PixelCase& c = cases[i];
    const int want = c.colour < 0 ? PatternAt(c.x, c.y) : c.colour;
    EXPECT_EQ(GetPixel(c.x, c.y), want) << c.what << " at " << c.x << "," << c.y;
  }
}

TEST_F(PopupTest, ClearRectBlacksTheRectangleWithBothCorners) {
  FillPattern();
  // Both corners belong to the rectangle: columns 10 to 30 and rows 20 to 25, 21 by 6 pixels.
  ClearRect(10, 20, 30, 25);
  const PixelCase cases[] = {
      {10, 20, 0, "top left corner"}, {30, 25, 0, "bottom right corner"}, {9, 20, -1, "left of it"},
      {31, 25, -1, "right of it"},    {20, 19, -1, "above it"},           {20, 26, -1, "below it"},
  };
  ExpectPixels(cases, std::size(cases));
  // The viewport must be the whole screen with clipping on afterwards, or later drawing would be
  // shifted or cut.
  const Viewport v = GetViewport();
  EXPECT_EQ(v.x1, 0);
  EXPECT_EQ(v.y1, 0);
  EXPECT_EQ(v.x2, 639);
  EXPECT_EQ(v.y2, 479);
  EXPECT_TRUE(v.clip);
}

TEST_F(PopupTest, APopupFramesOnePixelInsideAndPutsBackExactlyWhatItCovered) {
  FillPattern();
  const Screen before = TakeScreen();
  OpenPopup(100, 100, 200, 150);
  ASSERT_TRUE(PopupOpen());
  // From the outside in: a black margin on columns 100 and 200, the white frame on 101 and 199,
  // then the cleared inside.
  const PixelCase cases[] = {
      {100, 100, 0, "margin corner"},     {200, 150, 0, "margin corner"},
      {150, 100, 0, "top margin"},        {100, 125, 0, "left margin"},
      {101, 101, 15, "frame top left"},   {199, 149, 15, "frame bottom right"},
      {150, 101, 15, "frame top"},        {199, 125, 15, "frame right"},
      {150, 125, 0, "cleared inside"},    {102, 102, 0, "inside the frame"},
      {99, 100, -1, "left of the popup"}, {201, 150, -1, "right of the popup"},
      {150, 99, -1, "above the popup"},   {150, 151, -1, "below the popup"},
  };
  ExpectPixels(cases, std::size(cases));
  OutTextXY(110, 110, "Anything at all");
  // Enters through the popup's top side near x = 107 and leaves through the bottom near x = 193,
  // so closing has to undo only the middle part.
  DrawLine(90, 90, 210, 160);  // crossing the edge of the popup too
  ClearRect(90, 140, 95, 145);
  const Screen drawn = TakeScreen();
  ClosePopup();
  EXPECT_FALSE(PopupOpen()) << "the buffer is given back";
  const Screen after = TakeScreen();
  for (int y = 100; y <= 150; ++y)
    for (int x = 100; x <= 200; ++x)
      ASSERT_EQ(after[y * kScreenWidth + x], before[y * kScreenWidth + x]) << x << "," << y;
  EXPECT_EQ(after[95 * kScreenWidth + 95], drawn[95 * kScreenWidth + 95])
      << "only the popup's own area is put back";
  EXPECT_EQ(MouseVisibilityCount(), 0);
}

TEST_F(PopupTest, ClosingWithNothingOpenChangesNothing) {
  FillPattern();
  const Screen before = TakeScreen();
  ClosePopup();
  EXPECT_EQ(TakeScreen(), before);
}

// Corners as x1, y1, x2, y2, both inclusive; x2 may lie past the screen's right edge.
struct ZoneRect {
  int x1, y1, x2, y2;
};

struct MenuCase {
  const char* name;
  int x, y;
  std::string_view items;
  ZoneRect box;
  int rows;
  std::vector<int> separators;  // rows without an item (1-based)
};

// The boxes follow from the strings: x2 = x + 8 * longest item + 22 and y2 = y + 16 * rows + 3.
// For File the longest item has 10 characters and there are 10 rows, giving 0 + 80 + 22 = 102 and
// 22 + 160 + 3 = 185. Two '$' in a row make an empty item, which is a separator.
const MenuCase kMenus[] = {
    {"File",
     0,
     22,
     "Open   F3$Name$Save   F2$Erase  Del$$Import$Export$$Shell$Quit$",
     {0, 22, 102, 185},
     10,
     {5, 8}},
    {"Options",
     207,
     22,
     "Recorder...$Keep backup$Midi thru$Startup dir$$Save options$",
     {207, 22, 325, 121},
     6,
     {5}},
    {"Help", 537, 22, "Using help$Parameters$$About Tavrel$", {537, 22, 655, 89}, 4, {3}},
};

bool IsSeparator(const MenuCase& m, int row) {
  for (int r : m.separators)
    if (r == row) return true;
  return false;
}

TEST_F(PopupTest, MenuBoxesFollowTheirItemStrings) {
  for (const MenuCase& m : kMenus) {
    FillPattern();
    // The codes checked below count from 1, so the table has to be empty before the menu registers
    // its items.
    ResetZones();
    PullDownMenu(static_cast<int16_t>(m.x), static_cast<int16_t>(m.y), m.items);
    const ZoneRect b = m.box;
    // The box is reported unclipped: Help's right side is 655 although the last screen column is
    // 639.
    EXPECT_EQ(LastPopupBox().x2, b.x2) << m.name;
    EXPECT_EQ(LastPopupBox().y2, b.y2) << m.name;
    EXPECT_EQ(GetPixel(b.x1, b.y1), 0) << m.name << ": margin";
    EXPECT_EQ(GetPixel(b.x1 + 1, b.y1 + 1), 15) << m.name << ": frame top left";
    EXPECT_EQ(GetPixel(b.x1 + 1, b.y2 - 1), 15) << m.name << ": frame bottom left";
    EXPECT_EQ(GetPixel(b.x1 + 1, b.y2), 0) << m.name << ": bottom margin";
    EXPECT_EQ(GetPixel(b.x1 + 1, b.y2 + 1), PatternAt(b.x1 + 1, b.y2 + 1)) << m.name;
    // Help's right side is off the screen, so there is no pixel to read there; its clipping has a
    // test of its own.
    if (b.x2 < kScreenWidth) {
      EXPECT_EQ(GetPixel(b.x2 - 1, b.y2 - 1), 15) << m.name << ": frame bottom right";
      EXPECT_EQ(GetPixel(b.x2 + 1, b.y1 + 5), PatternAt(b.x2 + 1, b.y1 + 5)) << m.name;
    }
    // Rows: the item text starts at x + 11 after a space; zones per item.
    int code = 0;
    size_t start = 0;
    for (int row = 1; row <= m.rows; ++row) {
      // Each item ends with '$', so rows must equal the number of '$' in the string. One row too
      // many would make find return npos, and end + 1 would wrap to 0 and start over at the first
      // item.
      const size_t end = m.items.find('$', start);
      const std::string_view item = m.items.substr(start, end - start);
      start = end + 1;
      const int textY = m.y + 6 + 16 * (row - 1);
      if (IsSeparator(m, row)) {
        EXPECT_TRUE(item.empty());
        EXPECT_TRUE(BlankAt(m.x + 11, textY)) << m.name << " separator row " << row;
        continue;
      }
      // Separators take a row but no code: in the File menu, Import is on row 6 and has code 5.
      ++code;
      EXPECT_TRUE(GlyphAt(m.x + 11, textY, static_cast<uint8_t>(item[0])))
          << m.name << " row " << row;
      EXPECT_TRUE(BlankAt(m.x + 3, textY)) << m.name << " row " << row << ": leading space";
      const HotZone z = ZoneAt(code);
      EXPECT_EQ(z.x1, m.x + 3) << m.name << " zone " << code;
      EXPECT_EQ(z.y1, m.y + 3 + 16 * (row - 1)) << m.name << " zone " << code;
      EXPECT_EQ(z.x2, b.x2 - 3) << m.name << " zone " << code;
      EXPECT_EQ(z.y2, m.y + 16 + 16 * (row - 1)) << m.name << " zone " << code;
    }
    EXPECT_EQ(ZoneCount(), code) << m.name;
    EXPECT_EQ(MouseVisibilityCount(), 0) << m.name;
    ClosePopup();
  }
}

// Row n of this menu has its zone from y = 25 + 16 * (n - 1) to 38 + 16 * (n - 1), sides excluded.
// Row 5 would be 89 to 102, so y = 94 falls on the separator and hits nothing.
TEST_F(PopupTest, FileMenuCodesSkipTheSeparators) {
  ResetZones();
  PullDownMenu(0, 22, kMenus[0].items);
  EXPECT_EQ(ZoneCount(), 8);
  const struct {
    int y;
    ZoneCode code;
  } rows[] = {{30, 1},  {46, 2},  {62, 3},        {78, 4},  {94, kNoZone},
              {110, 5}, {126, 6}, {142, kNoZone}, {158, 7}, {174, 8}};
  for (const auto& r : rows) EXPECT_EQ(HitTest(50, static_cast<int16_t>(r.y)), r.code) << r.y;
  // The zone's right side is at 102 - 3 = 99, and a side does not count as inside, so 98 is the
  // last column that hits.
  EXPECT_EQ(HitTest(98, 30), 1) << "a short item's zone is as wide as the box";
  EXPECT_EQ(HitTest(99, 30), kNoZone);
  ClosePopup();
}

// The box runs to column 655, 16 past the screen, so saving and restoring must cope with a part
// that has no pixels.
TEST_F(PopupTest, TheHelpMenuShowsClippedAndRestoresExactly) {
  FillPattern();
  const Screen before = TakeScreen();
  ResetZones();
  PullDownMenu(537, 22, kMenus[2].items);
  const PixelCase cases[] = {
      {538, 23, 15, "frame top left"},
      {639, 23, 15, "top side reaches the screen's edge"},
      {639, 88, 15, "bottom side reaches the screen's edge"},
      {639, 50, 0, "no right side on the screen"},
      {639, 89, 0, "bottom margin"},
      {536, 50, -1, "left of the box"},
  };
  ExpectPixels(cases, std::size(cases));
  ClosePopup();
  EXPECT_EQ(TakeScreen(), before);
}

// Rows of 16 pixels, each a different colour, so a moved row is recognisable.
uint8_t RowColour(int y) {
  // Gives 1 to 14, so flipping the lowest bit in FillRows stays within 0 to 15. Row 100 gives 1 +
  // 6 % 14 = 7, row 116 gives 8.
  return static_cast<uint8_t>(1 + (y / 16) % 14);
}

void FillRows() {
  FillPattern();
  for (int y = 100; y <= 212; ++y)
    for (int x = 50; x <= 150; ++x) PutPixel(x, y, static_cast<uint8_t>(RowColour(y) ^ (x & 1)));
}

// The area is 113 rows high, 7 * 16 + 1. Row 117 shows old row 101 and row 212 shows old row 196;
// old row 100 would land on 116, but that row is cleared as well.
TEST_F(PopupTest, ScrollingDownMovesThePictureAndClearsSeventeenRowsAtTheTop) {
  FillRows();
  const Screen before = TakeScreen();
  ScrollRowsDown(50, 100, 150, 212);
  // The loop goes 10 rows and 5 columns past the area on each side, so a scroll that spills over
  // is caught.
  for (int y = 90; y <= 222; ++y)
    for (int x = 45; x <= 155; ++x) {
      uint8_t want = before[y * kScreenWidth + x];
      if (x >= 50 && x <= 150 && y >= 100 && y <= 212)
        want = y <= 116 ? 0 : before[(y - 16) * kScreenWidth + x];
      ASSERT_EQ(GetPixel(x, y), want) << x << "," << y;
    }
  EXPECT_EQ(MouseVisibilityCount(), 0);
}

// Mirrors the downward scroll: row 100 shows old row 116, row 195 shows old row 211, and rows 196
// to 212 turn black.
TEST_F(PopupTest, ScrollingUpMovesThePictureAndClearsTheBottomStrip) {
  FillRows();
  const Screen before = TakeScreen();
  ScrollRowsUp(50, 100, 150, 212);
  for (int y = 90; y <= 222; ++y)
    for (int x = 45; x <= 155; ++x) {
      uint8_t want = before[y * kScreenWidth + x];
      if (x >= 50 && x <= 150 && y >= 100 && y <= 212)
        want = y >= 196 ? 0 : before[(y + 16) * kScreenWidth + x];
      ASSERT_EQ(GetPixel(x, y), want) << x << "," << y;
    }
  EXPECT_EQ(MouseVisibilityCount(), 0);
}

}  // namespace

namespace {

// The menu bar's Help title opens its menu while the button is held; letting
// go closes it and the main screen is as it was.
TEST(MenuSession, HelpMenuShowsWhileHeldAndLeavesTheMainScreenAsItWas) {
  Session s;
  s.Park();
  const Screen before = TakeScreen();
  s.MoveTo(600, 10);
  s.Press(600, 10);
  s.WaitIdle();
  // Hung left of its place (537) so that all of it is on the screen.
  EXPECT_EQ(s.Pixel(522, 23), 15) << "the menu's frame";
  // With the box's left side at 521, text starts at 521 + 11 = 532. The fourth row is at 22 + 6 +
  // 48 = 76, and the twelfth letter at 532 + 11 * 8 = 620.
  EXPECT_TRUE(GlyphAt(532, 28, 'U'));
  EXPECT_TRUE(GlyphAt(532, 76, 'A'));
  EXPECT_TRUE(GlyphAt(620, 76, 'l')) << "the last letter of About Tavrel";
  EXPECT_EQ(s.Pixel(638, 50), 15) << "its right side on the screen";
  EXPECT_EQ(s.Pixel(639, 50), 0) << "the margin";
  // Let go outside the menu's box, so no item is chosen and only the closing can change the
  // screen.
  s.Release(320, 200);
  s.WaitIdle();
  EXPECT_EQ(TakeScreen(), before);
}

}  // namespace
