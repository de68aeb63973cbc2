/*
 * Keeps the table of hot zones on the screen and runs the waits for the mouse. A zone's code is
 * its index in the table, so codes follow the order of registration and zones are removed from the
 * end. The zone waits all run through WaitZoneOrWheel, which inverts the zone under the pointer
 * and undoes that before it returns. The held-button waits share WaitForMouse and draw nothing
 * themselves. Both loops run the hook on each pass and sleep in HostIdleWait between passes.
 */
#include "ui/zones.h"

#include <cstring>

#include "core/fatal.h"
#include "platform/host.h"
#include "platform/surface.h"
#include "ui/mouse.h"
#include "ui/popup.h"

namespace {

struct ZoneTable {
  uint8_t count;                               // index of the next zone; 1 = empty
  HotZone entries[kZoneCapacity + 1];          // 1..100
  ZoneHighlight highlight[kZoneCapacity + 1];  // how each shows under the pointer
  char marker[6];                              // "Ready" once set up
};

ZoneTable gZoneTable;
void (*gWaitPassHook)() = nullptr;

}  // namespace

void ResetZones() {
  gZoneTable.count = 1;
}

// Takes the last n zones off; n must not exceed ZoneCount(), since the count is unsigned and would
// wrap.
void DropZones(uint8_t n) {
  gZoneTable.count = static_cast<uint8_t>(gZoneTable.count - n);
}

void KeepZones(uint8_t k) {
  // The count is the next free index: keeping 3 zones sets it to 4.
  gZoneTable.count = static_cast<uint8_t>(k + 1);
}

void AddZone(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // A zeroed table has count 0, so the first zone moves it to 1 and index 0 stays unused.
  if (std::strcmp(gZoneTable.marker, "Ready") != 0) {
    gZoneTable.count = 1;
    std::strcpy(gZoneTable.marker, "Ready");
  }
  gZoneTable.entries[gZoneTable.count] = {x1, y1, x2, y2};
  gZoneTable.highlight[gZoneTable.count] = ZoneHighlight::Inverted;
  ++gZoneTable.count;
  if (gZoneTable.count > kZoneCapacity) FatalError(kFatalTooManyZones);
}

void AddPlainZone(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  AddZone(x1, y1, x2, y2);
  // AddZone has already moved the count past the new zone.
  gZoneTable.highlight[gZoneTable.count - 1] = ZoneHighlight::Plain;
}

// The edges themselves do not hit: a zone from x = 22 to 398 takes 23 to 397. Where zones overlap,
// the one registered last wins, so the loop runs to the end. As unsigned values, negative
// coordinates become large ones: -1 counts as 65535.
ZoneCode HitTest(int16_t x, int16_t y) {
  const auto ux = static_cast<uint16_t>(x), uy = static_cast<uint16_t>(y);
  ZoneCode result = kNoZone;
  for (int i = 1; i < gZoneTable.count; ++i) {
    const HotZone& z = gZoneTable.entries[i];
    if (static_cast<uint16_t>(z.x1) < ux && static_cast<uint16_t>(z.y1) < uy &&
        ux < static_cast<uint16_t>(z.x2) && uy < static_cast<uint16_t>(z.y2))
      result = static_cast<ZoneCode>(i);
  }
  return result;
}

void SetZonePlain(ZoneCode code, bool plain) {
  SetZoneHighlight(code, plain ? ZoneHighlight::Plain : ZoneHighlight::Inverted);
}

// Change this only while the zone is not shown highlighted: InvertZone reads it again to undo the
// highlight.
void SetZoneHighlight(ZoneCode code, ZoneHighlight how) {
  gZoneTable.highlight[code] = how;
}

void InvertZone(ZoneCode code) {
  const HotZone z = gZoneTable.entries[code];
  switch (gZoneTable.highlight[code]) {
    case ZoneHighlight::Plain:
      return;
    case ZoneHighlight::Inverted:
      InvertRect(z.x1, z.y1, z.x2, z.y2);
      return;
    // The ring is two pixels thick and lies one pixel inside the zone: for y from 62 to 76, the
    // top strip is 63 to 64, the bottom one 74 to 75 and the sides 65 to 73.
    case ZoneHighlight::Ring: {
      // Four strips that never overlap, so a second inversion undoes it.
      const auto x1 = static_cast<int16_t>(z.x1 + 1), x2 = static_cast<int16_t>(z.x2 - 1);
      const auto y1 = static_cast<int16_t>(z.y1 + 1), y2 = static_cast<int16_t>(z.y2 - 1);
      InvertRect(x1, y1, x2, static_cast<int16_t>(y1 + 1));
      InvertRect(x1, static_cast<int16_t>(y2 - 1), x2, y2);
      InvertRect(x1, static_cast<int16_t>(y1 + 2), static_cast<int16_t>(x1 + 1),
                 static_cast<int16_t>(y2 - 2));
      InvertRect(static_cast<int16_t>(x2 - 1), static_cast<int16_t>(y1 + 2), x2,
                 static_cast<int16_t>(y2 - 2));
      return;
    }
  }
}

ZoneCode WaitZone(bool onPress) {
  return WaitZoneOr(onPress, nullptr);
}

ZoneCode WaitZoneOr(bool onPress, ZoneCode (*other)()) {
  return WaitZoneOrWheel(onPress, other, nullptr);
}

// shown is the zone inverted at the moment, and each way out must invert it once more. Sources are
// asked in a fixed order: other, then the wheel, then the buttons.
ZoneCode WaitZoneOrWheel(bool onPress, ZoneCode (*other)(), WheelZone wheel) {
  ZoneCode hit = kNoZone, shown = kNoZone;
  for (;;) {
    RunWaitPassHook();
    // A key belongs to the screen it was typed on: where this wait takes
    // none, it is dropped rather than kept for a later one.
    if (!other)
      while (KeyWaiting()) ReadKey();
    if (const ZoneCode code = other ? other() : kNoZone; code != kNoZone) {
      if (shown != kNoZone) InvertZone(shown);
      return code;
    }
    uint16_t buttons;
    int16_t x, y;
    MouseRead(buttons, x, y);
    // Asked only after MouseRead, as the notches belong to the state just taken.
    if (const int notches = MouseLastWheel(); wheel && notches != 0) {
      if (const ZoneCode code = wheel(x, y, notches); code != kNoZone) {
        if (shown != kNoZone) InvertZone(shown);
        return code;
      }
    }
    hit = HitTest(x, y);
    if (hit != shown) {
      if (shown != kNoZone) InvertZone(shown);
      if (hit != kNoZone) InvertZone(hit);
      shown = hit;
    }
    // Tests the state, not a change: a button still held from before ends the wait on its first
    // pass. WaitRelease beforehand prevents that.
    if (onPress && buttons != 0) break;
    if (!onPress && buttons == 0) break;
    HostIdleWait();
  }
  // hit equals shown here, so this takes the highlight off.
  if (hit != kNoZone) InvertZone(hit);
  return hit;
}

namespace {

struct MouseState {
  uint16_t buttons;
  int16_t x, y;
};

// Sleeps, a pass of eachPass (if any) and the hook each time round, until
// done says the mouse's state ends it; gives that state.
MouseState WaitForMouse(bool (*done)(const MouseState& mouse, void* context),
                        void* context = nullptr, void (*eachPass)() = nullptr) {
  // The state is tested before the sleep, so a condition that already holds returns without
  // waiting.
  for (;;) {
    if (eachPass) eachPass();
    RunWaitPassHook();
    MouseState mouse;
    MouseRead(mouse.buttons, mouse.x, mouse.y);
    if (done(mouse, context)) return mouse;
    HostIdleWait();
  }
}

// A held-button wait's cells: the one held, and what tells the others.
struct HeldCells {
  int cell;
  int (*cellAt)(int16_t x, int16_t y);
};

}  // namespace

void WaitWhileHeldOutsideZones() {
  WaitForMouse([](const MouseState& mouse, void*) {
    return mouse.buttons == 0 || HitTest(mouse.x, mouse.y) != kNoZone;
  });
}

void WaitRelease() {
  WaitForMouse([](const MouseState& mouse, void*) { return mouse.buttons == 0; });
}

// Returns on release or when the pointer reaches another cell. The lambda must convert to a plain
// function pointer and cannot capture, so the cells travel through context, and the new cell comes
// back the same way.
HeldPointer WaitHeldMove(int cell, int (*cellAt)(int16_t x, int16_t y), void (*eachPass)()) {
  HeldCells cells = {cell, cellAt};
  const MouseState mouse = WaitForMouse(
      [](const MouseState& m, void* context) {
        // Tested first, so a release reports the cell held so far, even with the pointer over
        // another.
        if (m.buttons == 0) return true;
        HeldCells& c = *static_cast<HeldCells*>(context);
        const int here = c.cellAt(m.x, m.y);
        // A negative number means no cell: the wait goes on and the held cell is kept.
        if (here < 0 || here == c.cell) return false;
        c.cell = here;
        return true;
      },
      &cells, eachPass);
  return {mouse.buttons == 0, mouse.x, mouse.y, cells.cell};
}

int ZoneCount() {
  // The count is 0 before the first zone is added, which would otherwise give -1.
  return gZoneTable.count > 1 ? gZoneTable.count - 1 : 0;
}

ZoneCode NextZoneCode() {
  return gZoneTable.count;
}

HotZone ZoneAt(ZoneCode code) {
  return gZoneTable.entries[code];
}

void SetWaitPassHook(void (*hook)()) {
  gWaitPassHook = hook;
}

void RunWaitPassHook() {
  if (gWaitPassHook) gWaitPassHook();
}

void ResetZoneTable() {
  // Clears the marker as well, so the next AddZone sets the table up again.
  std::memset(&gZoneTable, 0, sizeof gZoneTable);
  gWaitPassHook = nullptr;
}
