/*
 * Tests the drawing surface, a screen of 640 by 480 pixels with one byte for each colour from 0 to
 * 15. The drawing functions share one surface with its viewport, line style and current position,
 * so the fixture resets it before each test. Tests draw something and then read pixels back, count
 * the white ones in a rectangle, or compare copies of the whole screen. Reading back uses absolute
 * screen coordinates, even while a viewport moves what is drawn.
 */
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

class SurfaceTest : public testing::Test {
 protected:
  // Some tests leave a viewport or a picture behind, which would shift or spoil the next one.
  void SetUp() override { ResetSurface(); }
};

// Both corners belong to the rectangle, so a row from 100 to 163 counts 64 pixels. The corners are
// screen coordinates, whatever the viewport.
int WhiteCount(int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += GetPixel(x, y) == kWhite;
  return n;
}

// A copy of the whole screen, to compare before and after.
std::vector<uint8_t> Snapshot() {
  // A copy is needed because SurfacePixels points at the live screen, which later drawing changes.
  // The pixel (x, y) is at y * kScreenWidth + x.
  return std::vector<uint8_t>(SurfacePixels(), SurfacePixels() + kScreenWidth * kScreenHeight);
}

// Owns the memory that SaveImage fills, so it has to outlive the RestoreImage that reads it.
struct SavedImage {
  std::unique_ptr<uint8_t[]> buffer;
};

SavedImage Save(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // The size is asked for the whole rectangle, including any part off the screen.
  SavedImage image{std::make_unique<uint8_t[]>(ImageSize(x1, y1, x2, y2))};
  SaveImage(x1, y1, x2, y2, image.buffer.get());
  return image;
}

// A pattern of all 16 colours over the screen.
void PaintPattern() {
  // Colours step by 1 along a row and by 3 from row to row, so a picture put back one pixel or one
  // row off shows up. The pixel (5, 2) gets (5 + 6) % 16 = 11.
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) PutPixel(x, y, static_cast<uint8_t>((x + 3 * y) % 16));
}

TEST_F(SurfaceTest, RectanglePastTheRightEdgeIsCutAtX639) {
  // The right edge would lie at x = 655, so none of it may show. The top and bottom edges still
  // run up to column 639.
  DrawRectangle(537, 22, 655, 100);
  for (int x = 537; x <= 639; ++x) {
    EXPECT_EQ(GetPixel(x, 22), kWhite) << "top edge at x " << x;
    EXPECT_EQ(GetPixel(x, 100), kWhite) << "bottom edge at x " << x;
  }
  for (int y = 22; y <= 100; ++y) EXPECT_EQ(GetPixel(537, y), kWhite) << "left edge at y " << y;
  // No right edge: column 639 is white only where the top and bottom edges pass.
  EXPECT_EQ(WhiteCount(639, 23, 639, 99), 0);
  EXPECT_EQ(WhiteCount(538, 23, 639, 99), 0);
  // Nothing was written into the next row in memory (x = 640 would wrap).
  EXPECT_EQ(WhiteCount(0, 23, 10, 101), 0);
}

TEST_F(SurfaceTest, NothingIsDrawnOffTheScreen) {
  DrawLine(-50, -50, 700, 530);
  DrawRectangle(-10, -10, 650, 490);
  // Two full blocks would cover x 636 to 651 and y 476 to 483; just the corner of 4 by 4 pixels
  // fits on the screen.
  OutTextXY(636, 476, "\xDB\xDB");
  const PolyPoint big[] = {{-100, -100}, {800, -100}, {800, 600}, {-100, 600}};
  FillPolygon(big, 4);
  // The polygon reaches past all four sides, so it has to turn the entire screen white.
  EXPECT_EQ(WhiteCount(0, 0, kScreenWidth - 1, kScreenHeight - 1), kScreenWidth * kScreenHeight);
}

TEST_F(SurfaceTest, TwoInvertedRestoresGiveTheScreenBack) {
  PaintPattern();
  const std::vector<uint8_t> before = Snapshot();
  SavedImage image = Save(100, 50, 180, 70);
  // Invert writes 15 minus the saved colour. The pattern at (100, 50) is 250 % 16 = 10, so 5 is
  // expected there; inverting a save of that gives 10 again.
  RestoreImage(100, 50, image.buffer.get(), PutMode::Invert);
  EXPECT_EQ(GetPixel(100, 50), 15 - before[50 * kScreenWidth + 100]);
  EXPECT_EQ(GetPixel(180, 70), 15 - before[70 * kScreenWidth + 180]);
  // Column 180 is the last one of the zone, so 181 is its first neighbour.
  EXPECT_EQ(GetPixel(181, 70), before[70 * kScreenWidth + 181]) << "outside the zone";
  SavedImage inverted = Save(100, 50, 180, 70);
  RestoreImage(100, 50, inverted.buffer.get(), PutMode::Invert);
  EXPECT_EQ(Snapshot(), before);
}

// In place, as a save put back inverted: inside the screen, across its edges,
// in a moved viewport, and in a clipping one.
TEST_F(SurfaceTest, InvertImageMatchesASavedImagePutBackInverted) {
  // The viewport to set, then the zone to invert inside it. With the origin at (100, 40) the zone
  // from (10, 10) to (60, 30) lies at x 110 to 160 and y 50 to 70. A clipping viewport that ends
  // at (130, 60) leaves x 110 to 130 and y 50 to 60 of it.
  struct Case {
    const char* what;
    int16_t vx1, vy1, vx2, vy2;
    bool clip;
    int16_t x1, y1, x2, y2;
  };
  const Case cases[] = {
      {"a key of the keyboard picture", 0, 0, 639, 479, false, 104, 421, 112, 470},
      {"past the right and bottom edges", 0, 0, 639, 479, false, 600, 450, 700, 520},
      {"past the left and top edges", 0, 0, 639, 479, false, -20, -5, 30, 12},
      {"in a moved viewport", 100, 40, 300, 200, false, 10, 10, 60, 30},
      {"cut by a clipping viewport", 100, 40, 130, 60, true, 10, 10, 60, 30},
  };
  for (const Case& c : cases) {
    ResetSurface();
    PaintPattern();
    SetViewport(c.vx1, c.vy1, c.vx2, c.vy2, c.clip);
    SavedImage image = Save(c.x1, c.y1, c.x2, c.y2);
    RestoreImage(c.x1, c.y1, image.buffer.get(), PutMode::Invert);
    const std::vector<uint8_t> expected = Snapshot();
    // Builds the same starting picture again, so the two results can differ only by the way the
    // zone was inverted.
    ResetSurface();
    PaintPattern();
    SetViewport(c.vx1, c.vy1, c.vx2, c.vy2, c.clip);
    // Taken after the painting, so that InvertImage alone can account for a new number.
    const uint32_t generation = SurfaceGeneration();
    InvertImage(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Snapshot(), expected) << c.what;
    EXPECT_NE(SurfaceGeneration(), generation) << c.what << ": the change is shown";
  }
}

TEST_F(SurfaceTest, RestoreGivesBackExactlyTheOnScreenPartSaved) {
  // The Help menu's window reaches x = 655: its background is saved partly
  // off the screen and put back after the menu drew over it.
  PaintPattern();
  const std::vector<uint8_t> before = Snapshot();
  // The saved rectangle is 119 columns wide, but just 103 of them, 537 to 639, are on the screen.
  // Those must come back exactly, without a wrap into the next row.
  SavedImage image = Save(537, 22, 655, 90);
  for (int y = 22; y <= 90; ++y)
    for (int x = 537; x < kScreenWidth; ++x) PutPixel(x, y, kBlack);
  DrawRectangle(537, 22, 655, 90);
  RestoreImage(537, 22, image.buffer.get(), PutMode::Copy);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(SurfaceTest, RestoreElsewhereMovesOnlyTheOnScreenPart) {
  PaintPattern();
  SavedImage image = Save(630, 0, 649, 0);  // 10 pixels on screen, 10 off
  ClearScreen();
  // The image keeps its full width of 20 when put back at x = 0. The ten columns that were off the
  // screen when it was saved now fall on it, at x 10 to 19, and must stay black.
  RestoreImage(0, 10, image.buffer.get(), PutMode::Copy);
  // In row 0 the pattern is x % 16, and 630 % 16 = 6, so these ten pixels run from colour 6 to 15.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(GetPixel(i, 10), (630 + i) % 16) << i;
  EXPECT_EQ(WhiteCount(10, 10, 30, 10), 0) << "the off-screen part draws nothing";
}

TEST_F(SurfaceTest, FullBlockGlyphFillsItsCell) {
  OutTextXY(200, 100, "\xDB");
  // All 8 by 8 pixels are set. The second count takes in a border of one pixel around the cell and
  // must still come to 64.
  EXPECT_EQ(WhiteCount(200, 100, 207, 107), 64);
  EXPECT_EQ(WhiteCount(199, 99, 208, 108), 64) << "nothing around the cell";
}

TEST_F(SurfaceTest, TextSetsOnlyGlyphPixels) {
  // Colours two character cells, so that pixels the text leaves alone can be told from pixels
  // painted black.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) PutPixel(10 + x, 10 + y, 4);
  OutTextXY(10, 10, " \x01");
  EXPECT_EQ(GetPixel(10, 10), 4) << "the space leaves the background";
  EXPECT_EQ(GetPixel(18, 10), 4) << "glyph 1's first row is 7E: its left pixel is not set";
  // 7E is 01111110 in bits, with the leftmost pixel in the highest bit. The cell begins at x = 18,
  // so 19 is the first white pixel.
  EXPECT_EQ(GetPixel(19, 10), kWhite);
}

TEST_F(SurfaceTest, TextAtCurrentPositionMovesItOn) {
  MoveTo(40, 60);
  OutText("AB");
  // Two characters of 8 pixels move x from 40 to 56, and the next text starts there.
  EXPECT_EQ(GetX(), 56);
  EXPECT_EQ(GetY(), 60);
  OutText("\xDB");
  EXPECT_EQ(WhiteCount(56, 60, 63, 67), 64);
}

struct LineCase {
  int x1, y1, x2, y2;
};

TEST_F(SurfaceTest, LinesDrawBothEnds) {
  // A single point, level lines both ways, an upright one, flat and steep slopes, and the screen's
  // diagonal.
  const LineCase cases[] = {
      {10, 10, 10, 10}, {10, 10, 50, 10}, {50, 20, 10, 20},   {30, 5, 30, 90},
      {5, 5, 60, 17},   {60, 40, 5, 52},  {20, 100, 27, 150}, {0, 0, 639, 479},
  };
  for (const LineCase& c : cases) {
    // Without this a white end could be left over from the line before.
    ResetSurface();
    DrawLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(GetPixel(c.x1, c.y1), kWhite) << c.x1 << "," << c.y1 << " first end";
    EXPECT_EQ(GetPixel(c.x2, c.y2), kWhite) << c.x2 << "," << c.y2 << " last end";
  }
}

TEST_F(SurfaceTest, LineIsTheSameInBothDirections) {
  // From (0, 0) to (10, 5) the line passes halfway between two rows at each odd x. Such ties must
  // be rounded the same way from either end, or a line drawn again backwards would not cover the
  // first.
  const LineCase cases[] = {{0, 0, 10, 5}, {3, 7, 40, 20}, {100, 100, 95, 110}, {8, 1, 0, 2}};
  for (const LineCase& c : cases) {
    ResetSurface();
    DrawLine(c.x1, c.y1, c.x2, c.y2);
    const std::vector<uint8_t> forward = Snapshot();
    ResetSurface();
    DrawLine(c.x2, c.y2, c.x1, c.y1);
    EXPECT_EQ(Snapshot(), forward) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST_F(SurfaceTest, DottedLineIsVisiblyDotted) {
  SetLineStyle(LineStyle::Dotted);
  DrawLine(100, 200, 163, 200);
  const int white = WhiteCount(100, 200, 163, 200);
  // Of 64 pixels, more than a quarter and fewer than three quarters have to be white.
  EXPECT_GT(white, 16);
  EXPECT_LT(white, 48);
  // Gaps all along the line, never longer than a few pixels.
  int run = 0, longestGap = 0;
  for (int x = 100; x <= 163; ++x) {
    // Counts the pixels since the last white one; a white pixel sets the count back to 0.
    run = GetPixel(x, 200) == kWhite ? 0 : run + 1;
    longestGap = std::max(longestGap, run);
  }
  EXPECT_GE(longestGap, 1);
  EXPECT_LE(longestGap, 4);
  // The style stays until it is set back; rectangles are always solid.
  DrawRectangle(10, 10, 40, 30);
  // The style is still Dotted here, yet all 31 pixels from x 10 to 40 are white.
  EXPECT_EQ(WhiteCount(10, 10, 40, 10), 31);
  SetLineStyle(LineStyle::Solid);
  DrawLine(100, 210, 163, 210);
  EXPECT_EQ(WhiteCount(100, 210, 163, 210), 64);
}

struct RowSpan {
  int y1, y2;   // rows
  int x1, x2;   // white columns
  int blackTo;  // black from x2 + 1 up to here (inside the bounding box)
};

// The arrows further down leave the rows empty, as they are checked by their symmetry instead.
struct PolygonCase {
  const char* name;
  std::vector<PolyPoint> points;
  std::vector<RowSpan> rows;
};

TEST_F(SurfaceTest, KeyboardPolygonsFillExactly) {
  // P1 is 10 columns wide above row 425 and 14 wide from there on, with its step on the right; P3
  // has its step on the left. The edges belong to the filled area, so row 425 already has the full
  // width.
  const PolygonCase cases[] = {
      {"P1",
       {{6, 377}, {6, 444}, {19, 444}, {19, 425}, {15, 425}, {15, 377}, {6, 377}},
       {{377, 424, 6, 15, 19}, {425, 444, 6, 19, 19}}},
      {"P3",
       {{42, 425}, {42, 444}, {55, 444}, {55, 377}, {46, 377}, {46, 425}, {42, 425}},
       {{377, 424, 46, 55, 55}, {425, 444, 42, 55, 55}}},
  };
  for (const PolygonCase& c : cases) {
    ResetSurface();
    // The last point repeats the first and is counted too.
    FillPolygon(c.points.data(), static_cast<int>(c.points.size()));
    for (const RowSpan& r : c.rows)
      for (int y = r.y1; y <= r.y2; ++y) {
        EXPECT_EQ(WhiteCount(r.x1, y, r.x2, y), r.x2 - r.x1 + 1) << c.name << " row " << y;
        EXPECT_EQ(GetPixel(r.x1 - 1, y), kBlack) << c.name << " row " << y << " left of it";
        // Looks one column past the bounding box. In P1's upper rows that is x 16 to 20, the notch
        // and the column beyond it.
        EXPECT_EQ(WhiteCount(r.x2 + 1, y, r.blackTo + 1, y), 0) << c.name << " row " << y;
      }
    EXPECT_EQ(WhiteCount(0, 376, 60, 376), 0) << c.name << " above";
    EXPECT_EQ(WhiteCount(0, 445, 60, 445), 0) << c.name << " below";
  }
  // P1's notch: black at x 16..19 above y 425.
  ResetSurface();
  const PolyPoint p1[] = {{6, 377}, {6, 444}, {19, 444}, {19, 425}, {15, 425}, {15, 377}, {6, 377}};
  FillPolygon(p1, 7);
  EXPECT_EQ(WhiteCount(16, 377, 19, 424), 0);
  // Rows 377 to 424 are 48 rows of 10 pixels; the lower part is 20 rows of 14.
  EXPECT_EQ(WhiteCount(6, 377, 15, 424), 10 * 48);
  EXPECT_EQ(WhiteCount(6, 425, 19, 444), 14 * 20);
}

TEST_F(SurfaceTest, KeyboardPolygonNarrowedOnBothSides) {
  const PolyPoint p2[] = {{24, 425}, {24, 444}, {37, 444}, {37, 425}, {33, 425},
                          {33, 377}, {28, 377}, {28, 425}, {24, 425}};
  FillPolygon(p2, 9);
  // The narrow part is 6 columns wide, 28 to 33, with black steps of 4 columns on either side of
  // it.
  EXPECT_EQ(WhiteCount(28, 377, 33, 424), 6 * 48);
  EXPECT_EQ(WhiteCount(24, 377, 27, 424), 0);
  EXPECT_EQ(WhiteCount(34, 377, 37, 424), 0);
  EXPECT_EQ(WhiteCount(24, 425, 37, 444), 14 * 20);
}

// Mirrors column x about axis (x' = 2 * axis - x) and compares.
void ExpectMirroredAbout(int axis, int x1, int y1, int x2, int y2, const char* name) {
  // The ASSERT leaves just this function, so an uneven arrow is reported at its first bad pixel
  // and the caller goes on to the next arrow.
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      ASSERT_EQ(GetPixel(x, y), GetPixel(2 * axis - x, y)) << name << " at " << x << "," << y;
}

TEST_F(SurfaceTest, FileSelectorArrowsAreSymmetric) {
  // The outlines run round in both directions: "file up" goes along its foot first, "directory up"
  // climbs its left side first. The fill must not depend on that.
  const PolygonCase arrows[] = {
      {"file up",
       {{273, 217},
        {275, 217},
        {275, 177},
        {279, 177},
        {274, 167},
        {269, 177},
        {273, 177},
        {273, 217}},
       {}},
      {"file down",
       {{273, 233},
        {275, 233},
        {275, 273},
        {279, 273},
        {274, 283},
        {269, 273},
        {273, 273},
        {273, 233}},
       {}},
      {"directory up",
       {{413, 217},
        {413, 177},
        {409, 177},
        {414, 167},
        {419, 177},
        {415, 177},
        {415, 217},
        {413, 217}},
       {}},
      {"directory down",
       {{413, 233},
        {415, 233},
        {415, 273},
        {419, 273},
        {414, 283},
        {409, 273},
        {413, 273},
        {413, 233}},
       {}},
  };
  for (const PolygonCase& c : arrows) {
    ResetSurface();
    FillPolygon(c.points.data(), static_cast<int>(c.points.size()));
    // Each outline starts at the shaft's left column, so the middle is one to the right: 273 gives
    // 274, the column of the tip.
    const int axis = c.points[0].x + 1;  // the shaft is 3 pixels wide
    // The left half and the axis are enough, since each pixel is compared with its partner on the
    // right.
    ExpectMirroredAbout(axis, axis - 10, 160, axis, 290, c.name);
    // The shaft is 3 wide, the head's base 11 wide.
    const bool up = c.points[0].y == 217 || c.points[1].y == 177;
    const int shaftRow = up ? 200 : 250, baseRow = up ? 177 : 273;
    EXPECT_EQ(WhiteCount(axis - 10, shaftRow, axis + 10, shaftRow), 3) << c.name;
    EXPECT_EQ(WhiteCount(axis - 10, baseRow, axis + 10, baseRow), 11) << c.name;
  }
  // The up and down arrows are mirror images of each other about y = 225.
  ResetSurface();
  // Both arrows go onto one screen, without a reset between them, to be compared row by row.
  FillPolygon(arrows[0].points.data(), 8);
  FillPolygon(arrows[1].points.data(), 8);
  // Row y has its partner at 450 - y, twice 225: the tip at 167 meets the other one at 283.
  for (int y = 160; y < 225; ++y)
    for (int x = 260; x <= 290; ++x)
      ASSERT_EQ(GetPixel(x, y), GetPixel(x, 450 - y)) << x << "," << y;
}

TEST_F(SurfaceTest, PolygonOutlineFollowsThePointsWithoutClosing) {
  const PolyPoint open[] = {{10, 10}, {30, 10}, {30, 20}};
  DrawPolygon(open, 3);
  // The corner at (30, 10) belongs to both edges, so 21 and 11 pixels are counted.
  EXPECT_EQ(WhiteCount(10, 10, 30, 10), 21);
  EXPECT_EQ(WhiteCount(30, 10, 30, 20), 11);
  EXPECT_EQ(GetPixel(20, 15), kBlack);
  // A line from the last point back to the first falls 10 rows in 20 columns and would pass
  // through (12, 11).
  EXPECT_EQ(GetPixel(12, 11), kBlack) << "no closing edge";
}

TEST_F(SurfaceTest, ViewportMovesAndClipsDrawing) {
  SetViewport(100, 100, 199, 149, true);
  EXPECT_EQ(GetX(), 0);
  DrawLine(0, 0, 300, 0);
  // The line starts at the viewport's corner (100, 100) and would run to x = 400; the clip ends it
  // at 199, after 100 pixels.
  EXPECT_EQ(WhiteCount(100, 100, 199, 100), 100);
  EXPECT_EQ(GetPixel(200, 100), kBlack);
  const Viewport v = GetViewport();
  EXPECT_EQ(v.x1, 100);
  EXPECT_EQ(v.y2, 149);
  // PutPixel ignores the viewport, so this whitens 120 by 70 pixels around and inside it. Clearing
  // the 100 by 50 of the viewport leaves 3400 white.
  for (int y = 90; y < 160; ++y)
    for (int x = 90; x < 210; ++x) PutPixel(x, y, kWhite);
  ClearViewport();
  EXPECT_EQ(WhiteCount(100, 100, 199, 149), 0);
  EXPECT_EQ(WhiteCount(90, 90, 209, 159), 120 * 70 - 100 * 50) << "only the viewport is cleared";
}

TEST_F(SurfaceTest, ClearScreenBlacksAllAndHomesThePosition) {
  PaintPattern();
  MoveTo(300, 200);
  ClearScreen();
  EXPECT_EQ(WhiteCount(0, 0, kScreenWidth - 1, kScreenHeight - 1), 0);
  // The pattern had colour 1 here, which a count of white pixels would not notice.
  EXPECT_EQ(GetPixel(1, 0), kBlack);
  EXPECT_EQ(GetX(), 0);
  EXPECT_EQ(GetY(), 0);
}

TEST_F(SurfaceTest, PutPixelIsAbsoluteAndStaysOnTheScreen) {
  SetViewport(100, 100, 200, 200, true);
  const std::vector<uint8_t> before = Snapshot();
  // One point just past each side. Without a check x = 640 would land at the start of the next
  // row, and y = 480 behind the end of the screen's memory.
  for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {640, 0}, {0, 480}}) PutPixel(x, y, 9);
  EXPECT_EQ(Snapshot(), before) << "off the screen";
  PutPixel(10, 20, 9);  // outside the clipping viewport
  EXPECT_EQ(GetPixel(10, 20), 9);
  EXPECT_EQ(SurfacePixels()[20 * kScreenWidth + 10], 9);
  EXPECT_NE(Snapshot(), before);
}

TEST_F(SurfaceTest, DrawingMarksTheSurfaceChanged) {
  const uint32_t before = SurfaceGeneration();
  OutTextXY(0, 0, "A");
  // It matters that the number differs, not by how much or in which direction.
  EXPECT_NE(SurfaceGeneration(), before);
}

}  // namespace
