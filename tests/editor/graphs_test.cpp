/*
 * Draws the wave, key scaling and envelope graphs from bytes set in the edit buffer and reads the
 * pixels back. A typical case resets the state, sets a few fields, calls one draw function and
 * compares columns or corners with worked-out rows. Both operators run through the same
 * expectations, with the carrier's graphs 190 rows below the modulator's. The last test goes
 * through RefreshGraphs instead and finds out from marker pixels which graph a zone code redraws.
 */
#include "editor/graphs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/voice_bank.h"
#include "driver/session.h"
#include "editor/screen_probe.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"

namespace {

constexpr int kOperators[] = {kModulator, kCarrier};
int YOffset(int op) {
  return op == kModulator ? 0 : 190;
}

class GraphsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
};

// Sets a field of the operator: the carrier's byte is the modulator's + 1.
void SetField(int op, int modulatorByte, int shift, int width, int value) {
  uint8_t& b = VoiceByte(EditBuffer(), modulatorByte + (op == kModulator ? 0 : 1));
  // Only the field's own bits may change, because fields share bytes: byte 11 holds FORM in bits
  // 6-7 and D2R in bits 0-5. With shift 4 and width 4 the mask is 0xF0, and the value 5 turns 0x3A
  // into 0x5A.
  const int mask = ((1 << width) - 1) << shift;
  b = static_cast<uint8_t>((b & ~mask) | ((value << shift) & mask));
}

void SetWave(int op, int freq, int form) {
  SetField(op, 1, 0, 4, freq);
  SetField(op, 11, 6, 2, form);
}

std::vector<uint8_t> Snapshot(int x1, int y1, int x2, int y2) {
  std::vector<uint8_t> pixels;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) pixels.push_back(GetPixel(x, y));
  return pixels;
}

TEST_F(GraphsTest, SineAtFreqZeroHasItsPeakTroughAndCrossingRows) {
  for (const int op : kOperators) {
    // The reset inside the loop clears the other operator's graph and bytes, so each round stands
    // alone.
    ResetAllState();
    const int yo = YOffset(op);
    SetWave(op, 0, 0);
    DrawWaveGraph(op);
    SCOPED_TRACE("operator " + std::to_string(op));
    // The wave starts at x = 50 on row 51 and takes 64 pixels for a period, so its extremes lie at
    // 50 + 16 = 66 and 50 + 48 = 98 and it crosses at 82. A positive sine goes down the screen: 51
    // + 20 x sine.
    EXPECT_EQ(WhiteRows(66, yo + 22, yo + 80), std::to_string(yo + 70));  // 70.99... truncated
    EXPECT_EQ(WhiteRows(98, yo + 22, yo + 80), std::to_string(yo + 31));
    EXPECT_EQ(GetPixel(82, yo + 51), kWhite);
    EXPECT_NE(GetPixel(82, yo + 52), kWhite);
  }
}

TEST_F(GraphsTest, CubeFormNarrowsThePeaks) {
  // x = 58 is an eighth of a period in, where the sine is 0.707. Its cube is 0.354, and 20 times
  // that is 7, hence row 51 + 7 = 58, against 51 + 14 = 65 for the plain sine.
  SetWave(kModulator, 0, 1);
  DrawWaveGraph(kModulator);
  EXPECT_EQ(GetPixel(58, 58), kWhite);  // 20 x sin^3: row 58; the sine would be on 65
  EXPECT_NE(GetPixel(58, 65), kWhite);
  EXPECT_EQ(WhiteRows(66, 22, 80), "70");
}

// With FREQ 15 the period is 4 pixels and 6.28 falls short of 2 pi, so every
// fourth point from x = 54 on sits one row above the start (up to x = 110;
// further on the drift grows to two rows).
TEST_F(GraphsTest, FreqFifteenDriftsToRowFifty) {
  const int pattern[4] = {70, 51, 31, 50};  // x = 51, 52, 53, 54, then again
  for (const int op : kOperators) {
    ResetAllState();
    const int yo = YOffset(op);
    SetWave(op, 15, 0);
    DrawWaveGraph(op);
    // The drawn graph is saved before the screen is cleared, because the expected line goes to the
    // same place. The comparison stops at column 109 since the graph runs on past 110; the line to
    // 110 is still needed, as part of that steep stroke falls in column 109.
    const auto drawn = Snapshot(50, yo + 22, 109, yo + 80);
    ClearScreen();
    MoveTo(50, static_cast<int16_t>(yo + 51));
    for (int x = 51; x <= 110; ++x)
      LineTo(static_cast<int16_t>(x), static_cast<int16_t>(yo + pattern[(x - 51) % 4]));
    EXPECT_EQ(drawn, Snapshot(50, yo + 22, 109, yo + 80)) << "operator " << op;
  }
}

TEST_F(GraphsTest, HalfWaveFormsLieFlatOnTheCentreRowWhereTheSineIsNegative) {
  for (const int op : kOperators)
    for (const int form : {2, 3}) {
      ResetAllState();
      const int yo = YOffset(op);
      SetWave(op, 0, form);
      DrawWaveGraph(op);
      for (int x = 84; x <= 113; ++x)  // points 83..114 have a negative sine
        EXPECT_EQ(WhiteRows(x, yo + 22, yo + 80), std::to_string(yo + 51))
            << "operator " << op << " form " << form << " x " << x;
      EXPECT_EQ(WhiteRows(66, yo + 22, yo + 80), std::to_string(yo + 70));  // the peak stays
    }
}

struct KeyScalingCase {
  int lo, hi;
  int leftRow, rightRow;
};

TEST_F(GraphsTest, KeyScalingEnds) {
  // Rows are for the modulator. The left end follows 135 + 3 x (LO - 8): LO 0 gives 111, 1 gives
  // 114 and 15 gives 156. The right end does not rise steadily with HI: 6 and 11 both end on 144,
  // 10 and 15 on 156.
  const KeyScalingCase cases[] = {
      {8, 0, 135, 135},  {8, 3, 135, 135},  {0, 6, 111, 144}, {15, 11, 156, 144},
      {8, 10, 135, 156}, {8, 15, 135, 156}, {1, 1, 114, 129},
  };
  for (const int op : kOperators)
    for (const KeyScalingCase& c : cases) {
      ResetAllState();
      const int yo = YOffset(op);
      SetField(op, 5, 0, 4, c.lo);
      SetField(op, 5, 4, 4, c.hi);
      DrawKeyScalingGraph(op);
      SCOPED_TRACE("operator " + std::to_string(op) + " LO " + std::to_string(c.lo) + " HI " +
                   std::to_string(c.hi));
      EXPECT_EQ(WhiteRows(50, yo + 106, yo + 164), std::to_string(yo + c.leftRow));
      EXPECT_EQ(WhiteRows(93, yo + 106, yo + 164), std::to_string(yo + 135));
      EXPECT_EQ(WhiteRows(136, yo + 106, yo + 164), std::to_string(yo + c.rightRow));
      if (c.leftRow == 135 && c.rightRow == 135) {  // a flat line, nothing else
        // Columns 50 to 136 with one pixel each make 87.
        EXPECT_EQ(CountWhite(46, yo + 106, 140, yo + 164), 87);
      }
    }
}

struct EnvelopeCase {
  int ar, d1r, d2r, d1l, rr, srr;
  int x1, x2, x3, y1, y2, rightmost;
};

// Searches the whole inner area from its right edge inwards and gives -1 when nothing is drawn.
int RightmostWhiteColumn(int yo) {
  for (int x = 629; x >= 333; --x)
    if (CountWhite(x, yo + 22, x, yo + 93) > 0) return x;
  return -1;
}

TEST_F(GraphsTest, EnvelopeCorners) {
  // In the third case AR 32 puts the first corner at 353 + (64 - 32) = 385, D1R 16 adds 48 for
  // 433, D2R 48 adds 16 for 449, and RR 8 adds 4 x (16 - 8) = 32 for 481. D1L 4 gives row 34 + 2 x
  // 4 = 42, and the next corner lies 8 rows lower.
  const EnvelopeCase cases[] = {
      {63, 63, 63, 0, 15, 15, 354, 355, 356, 34, 42, 360},  // shrunk to the left
      {0, 0, 0, 15, 0, 0, 417, 481, 545, 64, 72, 609},      // widest
      {32, 16, 48, 4, 8, 12, 385, 433, 449, 42, 50, 481},
  };
  for (const int op : kOperators)
    for (const EnvelopeCase& c : cases) {
      ResetAllState();
      const int yo = YOffset(op);
      SetField(op, 7, 0, 6, c.ar);
      SetField(op, 9, 0, 6, c.d1r);
      SetField(op, 11, 0, 6, c.d2r);
      SetField(op, 13, 4, 4, c.d1l);
      SetField(op, 13, 0, 4, c.rr);
      SetField(op, 20, 0, 4, c.srr);
      DrawEnvelopeGraph(op);
      SCOPED_TRACE("operator " + std::to_string(op) + " AR " + std::to_string(c.ar));
      EXPECT_EQ(GetPixel(353, yo + 82), kWhite);
      EXPECT_EQ(GetPixel(c.x1, yo + 34), kWhite);
      EXPECT_EQ(GetPixel(c.x2, yo + c.y1), kWhite);
      EXPECT_EQ(GetPixel(c.x3, yo + c.y2), kWhite);
      EXPECT_EQ(GetPixel(c.rightmost, yo + 82), kWhite);
      EXPECT_EQ(RightmostWhiteColumn(yo), c.rightmost);
      EXPECT_EQ(CountWhite(333, yo + 22, 352, yo + 93), 0);
      EXPECT_EQ(CountWhite(333, yo + 22, 629, yo + 33), 0);  // nothing above the top
      EXPECT_EQ(CountWhite(333, yo + 83, 629, yo + 93), 0);  // nor below the base
    }
}

TEST_F(GraphsTest, SrrReleaseIsDottedAndTheStyleSolidAgain) {
  SetField(kModulator, 13, 0, 4, 15);  // RR 15: the solid release ends at 549
  DrawEnvelopeGraph(kModulator);       // SRR 0: the dotted one reaches 609
  // Counting starts right of the solid release's end, so only the dotted line is counted.
  const int dotted = CountWhite(550, 22, 609, 93);
  EXPECT_GT(dotted, 0);
  EXPECT_LT(dotted, 60);  // a solid line would set one pixel in each of the 60 columns
  EXPECT_EQ(GetPixel(549, 82), kWhite);
  // The line style is shared by later drawing, which would come out dotted if it were not set
  // back.
  EXPECT_EQ(GetLineStyle(), LineStyle::Solid);
}

TEST_F(GraphsTest, EachGraphClearsExactlyItsArea) {
  struct Area {
    void (*draw)(int);
    int x1, y1, x2, y2;
  };
  const Area areas[] = {{DrawWaveGraph, 46, 22, 140, 80},
                        {DrawKeyScalingGraph, 46, 106, 140, 164},
                        {DrawEnvelopeGraph, 333, 22, 629, 93}};
  for (const int op : kOperators)
    for (const Area& a : areas) {
      ResetAllState();
      const int yo = YOffset(op);
      // On an all-white screen a black corner proves that the area was cleared, and a white pixel
      // just outside proves that the clearing stopped there.
      for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) PutPixel(x, y, kWhite);
      a.draw(op);
      for (const auto& [x, y] : {std::pair{a.x1, a.y1}, {a.x2, a.y1}, {a.x1, a.y2}, {a.x2, a.y2}})
        EXPECT_EQ(GetPixel(x, yo + y), kBlack) << x << "," << yo + y;
      for (const auto& [x, y] :
           {std::pair{a.x1 - 1, a.y1}, {a.x2 + 1, a.y2}, {a.x1, a.y1 - 1}, {a.x2, a.y2 + 1}})
        EXPECT_EQ(GetPixel(x, yo + y), kWhite) << x << "," << yo + y;
    }
}

// The six areas in the order of RefreshGraphs' table.
struct GraphArea {
  int x, y;  // a corner of the area that no line reaches
};
constexpr GraphArea kAreas[6] = {{46, 22}, {46, 212}, {46, 106}, {46, 296}, {333, 22}, {333, 212}};

int GraphFor(int code, bool firstDraw) {
  // On the first draw only the lowest code of each graph's range counts, so a pass over all codes
  // draws each graph once. Code 3 redraws graph 0 after a change but nothing on the first draw,
  // while codes 5 and 6 feed no graph at all.
  if (firstDraw) {
    const int firstCodes[6] = {1, 17, 9, 25, 43, 55};
    for (int g = 0; g < 6; ++g)
      if (code == firstCodes[g]) return g;
    return -1;
  }
  if (code >= 1 && code <= 4) return 0;
  if (code >= 17 && code <= 20) return 1;
  if (code >= 9 && code <= 12) return 2;
  if (code >= 25 && code <= 28) return 3;
  if (code >= 43 && code <= 54) return 4;
  if (code >= 55 && code <= 66) return 5;
  return -1;
}

TEST_F(GraphsTest, RefreshGraphsRedrawsAtMostTheOneGraphACodeFeeds) {
  const int visibility = MouseVisibilityCount();
  for (const bool firstDraw : {true, false})
    for (int code = 0; code <= 255; ++code) {
      if (code > 70 && code != 255) continue;
      // Colour 7 is neither the black nor the white of a graph, so a marker that has changed shows
      // that its area was cleared. The markers are set again for each code, as the call before may
      // have wiped one.
      for (const GraphArea& a : kAreas) PutPixel(a.x, a.y, 7);
      RefreshGraphs(static_cast<ZoneCode>(code), firstDraw);
      const int expected = GraphFor(code, firstDraw);
      for (int g = 0; g < 6; ++g)
        EXPECT_EQ(GetPixel(kAreas[g].x, kAreas[g].y) != 7, g == expected)
            << "code " << code << (firstDraw ? " first draw" : "") << " graph " << g;
    }
  EXPECT_EQ(MouseVisibilityCount(), visibility);
}

}  // namespace
