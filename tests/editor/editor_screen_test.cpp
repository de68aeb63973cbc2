/*
 * Checks the fixed picture of the voice editor and its click zones as they stand right after
 * DrawEditorScreen, before any value is printed. The fixture resets the shared state and draws
 * anew for each test, so the tests do not depend on their order. They read text, outlines and
 * single pixels back from the surface and compare the registered zones with the boxes drawn. Zone
 * codes are fixed numbers here, so registering zones in another order breaks the test of the
 * zones.
 */
#include "editor/editor_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/session.h"
#include "editor/screen_probe.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"
#include "ui/zones.h"

namespace {

class EditorScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    // The count is read after the reset and before the drawing, because the last test compares it
    // with the count after the drawing.
    visibility_ = MouseVisibilityCount();
    DrawEditorScreen();
  }
  int visibility_ = 0;
};

struct Text {
  int x, y;
  const char* text;
};

TEST_F(EditorScreenTest, HeadingsLabelsAndCaptions) {
  // The carrier's half repeats the modulator's 190 rows lower: "SINE TABLE" stands at 87 and 277,
  // "AR" at 171 and 361.
  const Text texts[] = {
      {0, 3, " MODULATOR:"},
      {0, 193, " CARRIER:"},
      {0, 383, " GLOBAL:"},
      {55, 87, "SINE TABLE"},
      {55, 277, "SINE TABLE"},
      {50, 171, "KEY SCALING"},
      {50, 361, "KEY SCALING"},
      {6, 87, "FREQ"},
      {149, 87, "FORM"},
      {192, 87, "DETUNE"},
      {257, 87, "COARSE"},
      {257, 47, "AMPMOD"},
      {13, 171, "LO"},
      {160, 171, "HI"},
      {200, 171, "RATE"},
      {260, 171, "LEVEL"},
      {6, 277, "FREQ"},
      {149, 277, "FORM"},
      {192, 277, "DETUNE"},
      {257, 277, "COARSE"},
      {257, 237, "AMPMOD"},
      {13, 361, "LO"},
      {160, 361, "HI"},
      {200, 361, "RATE"},
      {260, 361, "LEVEL"},
      {3, 465, "DELAY"},
      {48, 465, "LEVEL"},
      {97, 424, "VIBRATO"},
      {130, 465, "TREMOLO LEVEL"},
      {211, 424, "SUSTAIN"},
      {263, 465, "FEEDBACK"},
      {348, 171, "AR"},
      {395, 171, "D1L"},
      {444, 171, "D1R"},
      {494, 171, "D2R"},
      {548, 171, "RR"},
      {594, 171, "SRR"},
      {348, 361, "AR"},
      {395, 361, "D1L"},
      {444, 361, "D1R"},
      {494, 361, "D2R"},
      {548, 361, "RR"},
      {594, 361, "SRR"},
      {334, 409, "Name:"},
      {390, 450, "Play"},
      {505, 450, "Cancel"},
      {586, 450, "Done"},
  };
  for (const Text& t : texts)
    EXPECT_EQ(ReadTextAt(t.x, t.y, static_cast<int>(std::string(t.text).size())), t.text)
        << "at (" << t.x << ", " << t.y << ")";
}

struct Outline {
  int x1, y1, x2, y2;
};

TEST_F(EditorScreenTest, FramesBoxesAndButtonsAreOutlines) {
  const Outline outlines[] = {
      {0, 12, 639, 185},    {0, 202, 639, 375},   {0, 394, 639, 479},   // frames
      {45, 21, 141, 81},    {45, 211, 141, 271},  {45, 105, 141, 165},  // graph boxes
      {45, 295, 141, 355},  {332, 21, 630, 95},   {332, 211, 630, 285},
      {251, 60, 309, 80},   {251, 21, 309, 41},   {251, 250, 309, 270},  // switches
      {251, 211, 309, 231}, {95, 400, 153, 420},  {209, 400, 267, 420},
      {377, 400, 631, 423}, {377, 443, 435, 463}, {498, 443, 556, 463},  // name, buttons
      {572, 443, 630, 463},
  };
  for (const Outline& o : outlines) {
    SCOPED_TRACE(std::to_string(o.x1) + "," + std::to_string(o.y1));
    // Probes the four corners and the middles of the top and left edges; for (45, 21)-(141, 81)
    // the middles are (93, 21) and (45, 51). Writing std::pair in the first element gives the list
    // its type, and the bare braces after it take the same one.
    for (const auto& [x, y] : {std::pair{o.x1, o.y1},
                               {o.x2, o.y1},
                               {o.x1, o.y2},
                               {o.x2, o.y2},
                               {(o.x1 + o.x2) / 2, o.y1},
                               {o.x1, (o.y1 + o.y2) / 2}})
      EXPECT_EQ(GetPixel(x, y), kWhite) << x << "," << y;
    // One pixel in from the corner must be black, or a filled box would pass as an outline.
    EXPECT_EQ(GetPixel(o.x1 + 1, o.y1 + 1), kBlack);
  }
  // The graph boxes are empty and no value is printed yet.
  EXPECT_EQ(CountWhite(46, 22, 140, 80), 0);
  EXPECT_EQ(CountWhite(333, 212, 629, 284), 0);
  // This is where the modulator's FREQ value is printed later, at (13, 48).
  EXPECT_EQ(CountWhite(13, 48, 29, 56), 0);
}

// Arrow boxes in registration order.
constexpr int kArrowBoxes[30][2] = {
    {10, 21},   {155, 21},  {205, 21},  {10, 105},  {155, 105}, {205, 105}, {269, 105}, {10, 211},
    {155, 211}, {205, 211}, {10, 295},  {155, 295}, {205, 295}, {269, 295}, {10, 400},  {57, 400},
    {171, 400}, {283, 400}, {345, 105}, {395, 105}, {445, 105}, {495, 105}, {545, 105}, {595, 105},
    {345, 295}, {395, 295}, {445, 295}, {495, 295}, {545, 295}, {595, 295}};

// Both ends count, so the result holds 21 x 61 = 1281 pixels, row by row, and comparing two
// results compares the boxes pixel by pixel.
std::vector<uint8_t> ArrowBoxAt(int x, int y) {
  std::vector<uint8_t> pixels;
  for (int row = 0; row <= 60; ++row)
    for (int col = 0; col <= 20; ++col) pixels.push_back(GetPixel(x + col, y + row));
  return pixels;
}

TEST_F(EditorScreenTest, ArrowBoxIsDrawnOnceAndCopiedToEveryPosition) {
  // The first box is proved point by point: corners of its upper and lower squares, then the tips
  // and feet of both arrows. Without this, 30 boxes that were equally wrong would pass the
  // comparison below.
  for (const auto& [x, y] : {std::pair{10, 21},
                             {30, 41},
                             {10, 61},
                             {30, 81},
                             {20, 26},
                             {24, 35},
                             {16, 35},
                             {16, 67},
                             {20, 76},
                             {24, 67}})
    EXPECT_EQ(GetPixel(x, y), kWhite) << x << "," << y;
  EXPECT_EQ(GetPixel(20, 33), kBlack);       // an outline, not filled
  EXPECT_EQ(CountWhite(11, 42, 29, 60), 0);  // the gap for the value
  const auto original = ArrowBoxAt(10, 21);
  for (const auto& [x, y] : kArrowBoxes) EXPECT_EQ(ArrowBoxAt(x, y), original) << x << "," << y;
}

TEST_F(EditorScreenTest, SeventyOneZonesInTheirOrder) {
  // The 30 arrow boxes give two zones each, and the 11 single boxes below make up the 71.
  ASSERT_EQ(ZoneCount(), 71);
  for (int i = 0; i < 30; ++i) {
    const int x = kArrowBoxes[i][0], y = kArrowBoxes[i][1];
    // Arrow boxes are codes 1..66 minus the six switches 7, 8, 23, 24, 37, 40.
    static const int kUpperCodes[30] = {1,  3,  5,  9,  11, 13, 15, 17, 19, 21, 25, 27, 29, 31, 33,
                                        35, 38, 41, 43, 45, 47, 49, 51, 53, 55, 57, 59, 61, 63, 65};
    // The lower arrow has the code after the upper one. The fourth box, at (10, 105), has codes 9
    // and 10 with the zones (12, 107)-(28, 123) and (12, 147)-(28, 163), each 2 pixels inside its
    // square.
    const HotZone up = ZoneAt(kUpperCodes[i]);
    const HotZone down = ZoneAt(kUpperCodes[i] + 1);
    EXPECT_EQ((std::vector<int>{up.x1, up.y1, up.x2, up.y2}),
              (std::vector<int>{x + 2, y + 2, x + 18, y + 18}))
        << "code " << kUpperCodes[i];
    EXPECT_EQ((std::vector<int>{down.x1, down.y1, down.x2, down.y2}),
              (std::vector<int>{x + 2, y + 42, x + 18, y + 58}))
        << "code " << kUpperCodes[i] + 1;
  }
  // Except for code 71, which has no outline in the table above, each zone lies 2 pixels inside
  // its outline on every side: code 68 is (379, 445)-(433, 461) in the box (377, 443)-(435, 463).
  const struct {
    int code;
    Outline zone;
  } boxes[] = {{7, {253, 62, 307, 78}},    {8, {253, 23, 307, 39}},    {23, {253, 252, 307, 268}},
               {24, {253, 213, 307, 229}}, {37, {97, 402, 151, 418}},  {40, {211, 402, 265, 418}},
               {67, {379, 402, 629, 421}}, {68, {379, 445, 433, 461}}, {69, {500, 445, 554, 461}},
               {70, {574, 445, 628, 461}}, {71, {443, 445, 489, 461}}};
  for (const auto& b : boxes) {
    const HotZone z = ZoneAt(b.code);
    EXPECT_EQ((std::vector<int>{z.x1, z.y1, z.x2, z.y2}),
              (std::vector<int>{b.zone.x1, b.zone.y1, b.zone.x2, b.zone.y2}))
        << "code " << b.code;
  }
}

TEST_F(EditorScreenTest, PointerShownAgainAfterDrawing) {
  // A hide without its matching show during the drawing would leave a different count.
  EXPECT_EQ(MouseVisibilityCount(), visibility_);
}

}  // namespace
