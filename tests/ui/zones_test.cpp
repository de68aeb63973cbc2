/*
 * Checks the table of clickable rectangles, the highlight that inverts one of them, and the waits
 * that follow the pointer across them. Most tests queue pointer states first and then call the
 * wait on the test thread; the wait reads one state per pass, so the queue decides on which pass
 * it ends. Where a test has to look at the screen during a wait, or the code may end the program,
 * the code runs inside a Session and the test sends input or waits for its exit. A zone's code is
 * its place in the table, counted from 1, so tests empty the table before they rely on codes.
 */
#include "ui/zones.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/session.h"
#include "platform/host.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"
#include "ui/mouse.h"
#include "ui/toolkit.h"

namespace {

using ZonesTest = ToolkitTest;

// Zone 1 and zone 2 overlap on (41..49, 21..29); zone 3 lies beside zone 2,
// sharing its outline column x = 80.
void RegisterSampleZones() {
  // Emptied first, so the three zones get codes 1, 2 and 3 whatever was registered before.
  ResetZones();
  AddZone(10, 10, 50, 30);
  AddZone(40, 20, 80, 60);
  AddZone(80, 20, 120, 60);
}

struct HitCase {
  int x, y;
  ZoneCode want;
  const char* what;
};

// A point is inside when x1 < x < x2 and y1 < y < y2. At (49, 29) both zones 1 and 2 pass and the
// higher code is returned; at (40, 25) zone 2 fails on 40 < 40, which leaves zone 1.
TEST_F(ZonesTest, HitTestIsStrictAndTheLaterZoneWins) {
  RegisterSampleZones();
  AddZone(-5, 100, 30, 120);  // compared unsigned: x1 is 65531, so nothing is inside
  const HitCase cases[] = {
      {11, 11, 1, "just inside zone 1"},
      {10, 15, kNoZone, "on zone 1's left side"},
      {20, 10, kNoZone, "on zone 1's top side"},
      {50, 15, kNoZone, "on zone 1's right side"},
      {20, 30, kNoZone, "on zone 1's bottom side"},
      {49, 29, 2, "inside both: the later zone"},
      {40, 25, 1, "on zone 2's outline, inside zone 1"},
      {45, 30, 2, "on zone 1's outline, inside zone 2"},
      {80, 40, kNoZone, "on the outline both neighbours share"},
      {79, 40, 2, "left of the shared outline"},
      {81, 40, 3, "right of the shared outline"},
      {119, 59, 3, "zone 3's last inner corner"},
      {10, 110, kNoZone, "inside a zone with a negative corner"},
      {0, 0, kNoZone, "the screen's corner"},
  };
  for (const HitCase& c : cases)
    EXPECT_EQ(HitTest(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y)), c.want)
        << c.what << " at " << c.x << "," << c.y;
}

TEST_F(ZonesTest, CodesFollowRegistrationAndTheTableCanBeCut) {
  ResetZones();
  // Zone i + 1 spans 20 * i to 20 * i + 20, so x = 150 lies in zone 8 (140 to 160) and x = 130 in
  // zone 7.
  for (int i = 0; i < 10; ++i)
    AddZone(static_cast<int16_t>(20 * i), 0, static_cast<int16_t>(20 * i + 20), 20);
  EXPECT_EQ(ZoneCount(), 10);
  EXPECT_EQ(HitTest(10, 10), 1);
  EXPECT_EQ(HitTest(190, 10), 10);
  KeepZones(7);
  EXPECT_EQ(ZoneCount(), 7);
  EXPECT_EQ(HitTest(150, 10), kNoZone) << "zone 8 is forgotten";
  EXPECT_EQ(HitTest(130, 10), 7);
  EXPECT_EQ(HitTest(170, 10), kNoZone);
  // KeepZones takes the number to keep, DropZones the number to remove from the end: 7 - 2 leaves
  // 5.
  DropZones(2);
  EXPECT_EQ(ZoneCount(), 5);
  EXPECT_EQ(HitTest(110, 10), kNoZone);
  AddZone(300, 0, 320, 20);
  EXPECT_EQ(HitTest(310, 10), 6) << "the next zone takes the next code";
  ResetZones();
  EXPECT_EQ(ZoneCount(), 0);
  EXPECT_EQ(HitTest(10, 10), kNoZone);
}

// ResetZones is left out on purpose: AddZone itself has to discard the 41 zones, or the new one
// would come after them instead of getting code 1. This needs the table in its state before any
// registration.
TEST_F(ZonesTest, TheFirstRegistrationOfTheRunEmptiesTheTable) {
  KeepZones(41);  // a count of 42, whatever the table held before it was set up
  AddZone(0, 0, 10, 10);
  EXPECT_EQ(ZoneCount(), 1);
  EXPECT_EQ(HitTest(5, 5), 1);
}

TEST(ZoneCapacity, NinetyNineZonesWork) {
  Session s([] {
    ResetZones();
    for (int i = 0; i < 99; ++i) AddZone(0, 0, 10, 10);
  });
  // Waits for the end first, so the count is read after the last AddZone.
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(ZoneCount(), 99);
}

TEST(ZoneCapacity, TheHundredthZoneEndsTheProgram) {
  // Capture starts before the session does, and is read after its exit, so the whole message is in
  // it.
  testing::internal::CaptureStdout();
  Session s([] {
    ResetZones();
    for (int i = 0; i < 100; ++i) AddZone(0, 0, 10, 10);
  });
  EXPECT_EQ(s.WaitExit(), 5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error 6 - Too much icons\n\n");
}

// The complement of colour c is 15 - c, so 3 becomes 12 and a second inversion brings 3 back.
// Unlike a hit, the inversion covers the zone's outline too.
TEST_F(ZonesTest, InvertingAZoneTurnsEachColourIntoItsComplement) {
  FillPattern();
  const Screen before = TakeScreen();
  ResetZones();
  AddZone(100, 50, 131, 60);
  InvertZone(1);
  for (int y = 48; y <= 62; ++y)
    for (int x = 98; x <= 133; ++x) {
      const bool inside = x >= 100 && x <= 131 && y >= 50 && y <= 60;  // outline included
      const uint8_t want = inside ? 15 - PatternAt(x, y) : PatternAt(x, y);
      ASSERT_EQ(GetPixel(x, y), want) << x << "," << y;
    }
  InvertZone(1);
  EXPECT_EQ(TakeScreen(), before);
  EXPECT_EQ(MouseVisibilityCount(), 0);
}

struct PointerState {
  uint16_t buttons;
  int x, y;
};

// With onPress the wait ends on the first pass that finds a button down, otherwise on the first
// that finds none down.
struct WaitCase {
  const char* what;
  bool withZones;
  bool onPress;
  std::vector<PointerState> states;  // read one per pass; the last one stays
  ZoneCode want;
};

TEST_F(ZonesTest, WaitZoneReturnsTheZoneUnderThePointerAndLeavesNoHighlight) {
  const WaitCase cases[] = {
      {"empty table, press", false, true, {{0, 20, 20}, {1, 20, 20}}, kNoZone},
      {"empty table, nothing held", false, false, {}, kNoZone},
      {"press in zone 1", true, true, {{0, 300, 300}, {0, 20, 20}, {1, 20, 20}}, 1},
      {"press outside every zone", true, true, {{0, 20, 20}, {1, 300, 300}}, kNoZone},
      {"press on an outline", true, true, {{1, 10, 20}}, kNoZone},
      {"press in the overlap", true, true, {{1, 45, 25}}, 2},
      {"zone to neighbour, then press", true, true, {{0, 79, 40}, {0, 81, 40}, {1, 81, 40}}, 3},
      {"entered with a button held", true, true, {{1, 100, 40}}, 3},
      {"entered with nothing held", true, false, {{0, 60, 40}}, 2},
      {"dragged and let go on zone 3", true, false, {{1, 20, 20}, {1, 60, 40}, {0, 90, 40}}, 3},
      {"let go outside", true, false, {{1, 20, 20}, {0, 300, 300}}, kNoZone},
      {"other buttons count as well", true, true, {{2, 20, 20}}, 1},
  };
  for (const WaitCase& c : cases) {
    // The last state stays in force after it is read. The second case queues nothing and waits for
    // no button, so the press left by the first case has to be cleared or that wait would not end.
    ResetMouseDriver();
    MouseShow();
    FillPattern();
    if (c.withZones)
      RegisterSampleZones();
    else
      ResetZones();
    for (const PointerState& p : c.states) PushPointer(p.buttons, p.x, p.y);
    // Taken after the zones are set up and before the wait, so any difference afterwards was left
    // by the wait.
    const Screen before = TakeScreen();
    EXPECT_EQ(WaitZone(c.onPress), c.want) << c.what;
    EXPECT_EQ(TakeScreen(), before) << c.what << ": a highlight was left";
    EXPECT_EQ(MouseVisibilityCount(), 0) << c.what;
    EXPECT_FALSE(MouseInputPending()) << c.what << ": returned before its last state";
  }
}

// Each InvertZone is one image put back: counting those shows when the wait draws.
TEST_F(ZonesTest, TheHighlightIsDrawnOnlyWhenTheZoneUnderThePointerChanges) {
  struct DrawCase {
    const char* what;
    std::vector<PointerState> states;
    uint32_t inversions;
  };
  // Each highlight costs two inversions, one to show it and one to remove it. From zone 2 into
  // zone 3 makes four: 2 on, 2 off, 3 on, 3 off.
  const DrawCase cases[] = {
      {"moving inside one zone", {{0, 15, 15}, {0, 20, 20}, {0, 30, 25}, {1, 35, 25}}, 2},
      {"moving outside every zone", {{0, 300, 300}, {0, 310, 300}, {1, 320, 300}}, 0},
      {"straight into the neighbour", {{0, 79, 40}, {0, 81, 40}, {1, 81, 40}}, 4},
      {"in, out, in", {{0, 20, 20}, {0, 300, 300}, {0, 20, 20}, {1, 20, 20}}, 4},
  };
  for (const DrawCase& c : cases) {
    RegisterSampleZones();
    for (const PointerState& p : c.states) PushPointer(p.buttons, p.x, p.y);
    // Only the difference counts, and unsigned subtraction keeps it right even if the counter
    // wraps.
    const uint32_t before = SurfaceGeneration();
    WaitZone(true);
    EXPECT_EQ(SurfaceGeneration() - before, c.inversions) << c.what;
  }
}

// Cells 100 pixels wide, with a gap of 10 at the left of each: cell 1 is
// x 110..199, cell 2 x 210..299; x 200..209 lies between them.
int CellOfColumn(int16_t x, int16_t) {
  // For x = 205 the remainder is 5, so it is in a gap and gives -1; 150 gives 1 and 250 gives 2.
  // The row plays no part.
  return x % 100 < 10 ? -1 : x / 100;
}

// What each pass ran, in order: 'e' the caller's pass, 'h' the hook.
std::string gPasses;

// A pass ends the wait when no button is down, or when the pointer is on a cell other than the one
// held; a gap (-1) does not count as another cell. A release is reported with the cell held, not
// the one under the pointer: held on 1 and let go at x = 350 gives 1, not 3.
TEST_F(ZonesTest, AHeldButtonWaitEndsOnAnotherCellOrTheReleaseRunningBothHooksEachPass) {
  struct HeldCase {
    const char* what;
    int cell;
    std::vector<PointerState> states;  // each read once; the wait must end on the last
    bool released;
    int x, cellAfter;
  };
  const HeldCase cases[] = {
      {"let go over the cell held", 1, {{1, 150, 5}, {1, 160, 5}, {0, 160, 5}}, true, 160, 1},
      {"onto the next cell", 1, {{1, 150, 5}, {1, 250, 5}}, false, 250, 2},
      {"a gap keeps the cell held", 1, {{1, 205, 5}, {1, 150, 5}, {0, 205, 5}}, true, 205, 1},
      {"from no cell, onto one", -1, {{1, 205, 5}, {1, 150, 5}}, false, 150, 1},
      {"let go over another cell", 1, {{1, 150, 5}, {0, 350, 5}}, true, 350, 1},
      {"another button holds as well", 2, {{2, 250, 5}, {2, 350, 5}}, false, 350, 3},
  };
  SetWaitPassHook([] { gPasses += 'h'; });
  for (const HeldCase& c : cases) {
    ResetMouseDriver();
    gPasses.clear();
    for (const PointerState& p : c.states) PushPointer(p.buttons, p.x, p.y);
    const HeldPointer held = WaitHeldMove(c.cell, CellOfColumn, [] { gPasses += 'e'; });
    EXPECT_EQ(held.released, c.released) << c.what;
    EXPECT_EQ(held.x, c.x) << c.what;
    EXPECT_EQ(held.y, 5) << c.what;
    EXPECT_EQ(held.cell, c.cellAfter) << c.what;
    EXPECT_FALSE(MouseInputPending()) << c.what << ": returned before its last state";
    std::string want;
    // The caller's pass comes before the hook, and the pass that ends the wait runs both as well:
    // three states give "eheheh".
    for (size_t i = 0; i < c.states.size(); ++i) want += "eh";
    EXPECT_EQ(gPasses, want) << c.what << ": a pass without both hooks";
  }
  // The hook is global, so it is taken out here to keep later waits from writing to gPasses.
  SetWaitPassHook(nullptr);
}

TEST(WaitZoneSession, TheZoneUnderThePointerShowsInvertedWhileWaiting) {
  // Declared before the session, so it outlives the code that writes it through the reference.
  ZoneCode result = 0;
  Session s([&result] {
    MouseReset();
    MouseShow();
    RegisterSampleZones();
    result = WaitZone(true);
  });
  s.MoveTo(60, 40);
  // The pixels may be read only once the wait has dealt with the move; this holds for each move
  // below.
  s.WaitIdle();
  EXPECT_EQ(s.Pixel(40, 20), 15) << "zone 2 inverted, outline included";
  EXPECT_EQ(s.Pixel(80, 60), 15);
  EXPECT_EQ(s.Pixel(81, 20), 0);
  EXPECT_EQ(s.Pixel(12, 12), 0) << "zone 1 not inverted";
  // Zones 2 and 3 share column 80, which must end up inverted for zone 3 although zone 2 has just
  // been put back; column 79 belongs to zone 2 alone.
  s.MoveTo(100, 40);
  s.WaitIdle();
  EXPECT_EQ(s.Pixel(40, 20), 0) << "zone 2 back to normal";
  EXPECT_EQ(s.Pixel(79, 20), 0);
  EXPECT_EQ(s.Pixel(80, 20), 15) << "zone 3 inverted";
  EXPECT_EQ(s.Pixel(120, 60), 15);
  s.MoveTo(10, 20);  // on zone 1's outline
  s.WaitIdle();
  EXPECT_EQ(s.Pixel(80, 20), 0);
  EXPECT_EQ(s.Pixel(10, 10), 0);
  s.Press(10, 20);
  // The exit comes first, because result is set only when WaitZone returns.
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(result, kNoZone);
}

TEST(WaitReleaseSession, WaitsUntilNoButtonIsDownAndDrawsNothing) {
  // Holds the counter's value at the start of the wait, then how far it moved during it.
  uint32_t generation = 0;
  Session s([&generation] {
    // The pointer goes from zone 1 to zone 2 during the wait, so a highlight like WaitZone's would
    // move the counter.
    RegisterSampleZones();
    // Called once a press has come, as by a drag; started sooner, the wait
    // would find no button down and end before the test pressed one.
    while (!MouseInputPending()) HostIdleWait();
    generation = SurfaceGeneration();
    WaitRelease();
    generation = SurfaceGeneration() - generation;
  });
  s.Press(20, 20);
  s.WaitIdle();
  s.Press(60, 40);  // still held, now over zone 2
  s.WaitIdle();
  // Moving with the button held must not end the wait; only the release below may.
  EXPECT_FALSE(s.Ended());
  s.Release(60, 40);
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(generation, 0u);
}

}  // namespace
