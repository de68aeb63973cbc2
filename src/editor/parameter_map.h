#pragma once
// The voice parameters as the editor sees them: one row per editor control
// (ZoneCodes 1 to 66), stepping a field of the edit buffer and printing it.
#include <cstdint>

#include "ui/zones.h"

constexpr int kParameterCodes = 66;

struct ParameterRow {
  int16_t x, y;      // where the value is printed
  uint8_t byte;      // 1..32
  int8_t direction;  // +1 adds, -1 subtracts; a switch is always +1
  uint8_t shift, width;
};

// Row of ZoneCode c is kParameterMap[c - 1].
extern const ParameterRow kParameterMap[kParameterCodes];

void StepParameter(int16_t x, int16_t y, int byteIndex, bool up, int shift, int width,
                   bool firstDraw);
void ApplyParameterCode(ZoneCode code, bool firstDraw);
