#pragma once
// Hot zones: the one table of clickable rectangles, the event wait with the
// highlight of the zone under the pointer, and the wait for release.
#include <cstdint>

using ZoneCode = uint8_t;
constexpr ZoneCode kNoZone = 255;
constexpr int kZoneCapacity = 100;  // a screen can hold 99

struct HotZone {
  int16_t x1, y1, x2, y2;
};

void ResetZones();
void DropZones(uint8_t n);
void KeepZones(uint8_t k);
void AddZone(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// A zone that is never shown inverted (InvertZone leaves it): one that finds
// its own parts from the position, such as the keyboard picture's keys.
void AddPlainZone(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Makes a registered zone plain, or one that shows inverted again.
void SetZonePlain(ZoneCode code, bool plain);
// How a zone shows while the pointer is on it: inverted whole, not at all,
// or as an inverted ring two pixels wide one pixel inside it (distinct from
// a zone drawn inverted, as a selected row may be).
enum class ZoneHighlight : uint8_t { Inverted, Plain, Ring };
void SetZoneHighlight(ZoneCode code, ZoneHighlight how);
ZoneCode HitTest(int16_t x, int16_t y);
void InvertZone(ZoneCode code);
// Keys typed while it waits are dropped: no later screen acts on them.
ZoneCode WaitZone(bool onPress);
// The same, ended also when other() gives a code (checked once a pass,
// after the pass hook); the highlight is taken away first. other takes the
// keys: those it leaves queued wait for it.
ZoneCode WaitZoneOr(bool onPress, ZoneCode (*other)());
// The same, ended also by the wheel turned where wheel(x, y, notches) gives
// a code for it (the arrow it stands for); elsewhere the wheel does nothing.
using WheelZone = ZoneCode (*)(int16_t x, int16_t y, int notches);
ZoneCode WaitZoneOrWheel(bool onPress, ZoneCode (*other)(), WheelZone wheel);
void WaitRelease();
// After a press outside every zone: sleeps while the button stays held
// there, until it is let go or the pointer comes onto a zone (which the
// next WaitZone(true) then returns). A press wait alone would return at once,
// again and again, while the button is held.
void WaitWhileHeldOutsideZones();

// While a press is held on something that finds its own parts from the
// position (cells: the keys of a picture, the gaps a drag can land in):
// sleeps while the button stays held and the pointer over cell, until it is
// let go or the pointer comes over another cell. cellAt gives the cell at a
// position, below 0 for none, which keeps the cell held. eachPass, if any,
// runs first in every pass, before the hook.
struct HeldPointer {
  bool released;
  int16_t x, y;  // where the pointer was last read
  int cell;      // the cell it is over now (the one held, when released)
};
HeldPointer WaitHeldMove(int cell, int (*cellAt)(int16_t x, int16_t y),
                         void (*eachPass)() = nullptr);

int ZoneCount();          // zones held
ZoneCode NextZoneCode();  // the code the next AddZone gives to a set-up table
HotZone ZoneAt(ZoneCode code);

// Every wait of the toolkit (those above and the line editor's key wait)
// runs this hook once per pass, before it reads the mouse or tests the
// keyboard, so even the pass that ends the wait runs it. The main loop
// keeps the MIDI thru running there.
void SetWaitPassHook(void (*hook)());
void RunWaitPassHook();

// The table as at the start of a run (never set up), and no hook.
void ResetZoneTable();
