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

struct ZoneTable {
  uint8_t count;                       // index of the next zone; 1 = empty
  HotZone entries[kZoneCapacity + 1];  // 1..100
  char marker[6];                      // "Ready" once set up
};

extern ZoneTable gZoneTable;

void ResetZones();
void DropZones(uint8_t n);
void KeepZones(uint8_t k);
void AddZone(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
ZoneCode HitTest(int16_t x, int16_t y);
void InvertZone(ZoneCode code);
ZoneCode WaitZone(bool onPress);
void WaitRelease();
int ZoneCountForTests();        // zones held
void ResetZoneTableForTests();  // as at the start of a run
