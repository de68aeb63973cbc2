#pragma once
// The voice parameters as the editor sees them: one row per editor control
// (ZoneCodes 1 to 66), stepping a field of the edit buffer and printing it.
#include <cstdint>

#include "core/voice_fields.h"
#include "ui/zones.h"

constexpr int kParameterCodes = 66;

struct ParameterRow {
  int16_t x, y;  // where the value is printed
  VoiceFieldId field;
  int8_t direction;  // +1 adds, -1 subtracts; a switch is always +1
};

// The controls whose values a graph draws, one group of codes per graph,
// from first to last.
struct CodeGroup {
  ZoneCode first, last;
};
constexpr CodeGroup kModulatorWaveCodes = {1, 4};         // FREQ, FORM
constexpr CodeGroup kModulatorKeyScalingCodes = {9, 12};  // LO, HI
constexpr CodeGroup kCarrierWaveCodes = {17, 20};
constexpr CodeGroup kCarrierKeyScalingCodes = {25, 28};
constexpr CodeGroup kModulatorEnvelopeCodes = {43, 54};  // AR, D1L, D1R, D2R, RR, SRR
constexpr CodeGroup kCarrierEnvelopeCodes = {55, 66};

// Row of ZoneCode c is kParameterMap[c - 1].
extern const ParameterRow kParameterMap[kParameterCodes];

void StepParameter(int16_t x, int16_t y, VoiceFieldId field, bool up, bool firstDraw);
void ApplyParameterCode(ZoneCode code, bool firstDraw);
