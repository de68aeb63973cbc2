#include "editor/parameter_map.h"

#include <string>

#include "core/voice_bank.h"
#include "platform/surface.h"
#include "ui/mouse.h"
#include "ui/popup.h"

// clang-format off
const ParameterRow kParameterMap[kParameterCodes] = {
  //  x    y  byte dir shift width     code  parameter
  {  13,  48,  1, +1, 0, 4 },  //  1  modulator FREQ, upper
  {  13,  48,  1, -1, 0, 4 },  //  2  modulator FREQ, lower
  { 158,  48, 11, +1, 6, 2 },  //  3  modulator FORM
  { 158,  48, 11, -1, 6, 2 },  //  4
  { 208,  48,  1, +1, 4, 4 },  //  5  modulator DETUNE
  { 208,  48,  1, -1, 4, 4 },  //  6
  { 269,  67,  9, +1, 6, 1 },  //  7  modulator COARSE switch
  { 269,  28,  9, +1, 7, 1 },  //  8  modulator AMPMOD switch
  {  13, 132,  5, -1, 0, 4 },  //  9  modulator LO: the upper arrow lowers
  {  13, 132,  5, +1, 0, 4 },  // 10
  { 158, 132,  5, -1, 4, 4 },  // 11  modulator HI: the upper arrow lowers
  { 158, 132,  5, +1, 4, 4 },  // 12
  { 208, 132,  7, +1, 6, 2 },  // 13  modulator RATE
  { 208, 132,  7, -1, 6, 2 },  // 14
  { 272, 132,  3, -1, 0, 7 },  // 15  modulator LEVEL: shown as 99 - value
  { 272, 132,  3, +1, 0, 7 },  // 16
  {  13, 238,  2, +1, 0, 4 },  // 17  carrier FREQ
  {  13, 238,  2, -1, 0, 4 },  // 18
  { 158, 238, 12, +1, 6, 2 },  // 19  carrier FORM
  { 158, 238, 12, -1, 6, 2 },  // 20
  { 208, 238,  2, +1, 4, 4 },  // 21  carrier DETUNE
  { 208, 238,  2, -1, 4, 4 },  // 22
  { 269, 257, 10, +1, 6, 1 },  // 23  carrier COARSE switch
  { 269, 218, 10, +1, 7, 1 },  // 24  carrier AMPMOD switch
  {  13, 322,  6, -1, 0, 4 },  // 25  carrier LO: the upper arrow lowers
  {  13, 322,  6, +1, 0, 4 },  // 26
  { 158, 322,  6, -1, 4, 4 },  // 27  carrier HI: the upper arrow lowers
  { 158, 322,  6, +1, 4, 4 },  // 28
  { 208, 322,  8, +1, 6, 2 },  // 29  carrier RATE
  { 208, 322,  8, -1, 6, 2 },  // 30
  { 272, 322,  4, -1, 0, 7 },  // 31  carrier LEVEL: shown as 99 - value
  { 272, 322,  4, +1, 0, 7 },  // 32
  {   9, 427, 22, +1, 0, 7 },  // 33  DELAY
  {   9, 427, 22, -1, 0, 7 },  // 34
  {  60, 427, 16, +1, 4, 3 },  // 35  global LEVEL
  {  60, 427, 16, -1, 4, 3 },  // 36
  { 114, 407, 24, +1, 7, 1 },  // 37  VIBRATO switch
  { 174, 427, 16, +1, 0, 2 },  // 38  TREMOLO LEVEL
  { 174, 427, 16, -1, 0, 2 },  // 39
  { 227, 407, 24, +1, 6, 1 },  // 40  SUSTAIN switch
  { 286, 427, 15, +1, 3, 3 },  // 41  FEEDBACK
  { 286, 427, 15, -1, 3, 3 },  // 42
  { 348, 132,  7, +1, 0, 6 },  // 43  modulator AR
  { 348, 132,  7, -1, 0, 6 },  // 44
  { 398, 132, 13, +1, 4, 4 },  // 45  modulator D1L
  { 398, 132, 13, -1, 4, 4 },  // 46
  { 448, 132,  9, +1, 0, 6 },  // 47  modulator D1R
  { 448, 132,  9, -1, 0, 6 },  // 48
  { 498, 132, 11, +1, 0, 6 },  // 49  modulator D2R
  { 498, 132, 11, -1, 0, 6 },  // 50
  { 548, 132, 13, +1, 0, 4 },  // 51  modulator RR
  { 548, 132, 13, -1, 0, 4 },  // 52
  { 598, 132, 20, +1, 0, 4 },  // 53  modulator SRR
  { 598, 132, 20, -1, 0, 4 },  // 54
  { 348, 322,  8, +1, 0, 6 },  // 55  carrier AR
  { 348, 322,  8, -1, 0, 6 },  // 56
  { 398, 322, 14, +1, 4, 4 },  // 57  carrier D1L
  { 398, 322, 14, -1, 4, 4 },  // 58
  { 448, 322, 10, +1, 0, 6 },  // 59  carrier D1R
  { 448, 322, 10, -1, 0, 6 },  // 60
  { 498, 322, 12, +1, 0, 6 },  // 61  carrier D2R
  { 498, 322, 12, -1, 0, 6 },  // 62
  { 548, 322, 14, +1, 0, 4 },  // 63  carrier RR
  { 548, 322, 14, -1, 0, 4 },  // 64
  { 598, 322, 21, +1, 0, 4 },  // 65  carrier SRR
  { 598, 322, 21, -1, 0, 4 },  // 66
};
// clang-format on

namespace {

constexpr int kDelayByte = 22;

bool IsLevelByte(int byteIndex) {
  return byteIndex == 3 || byteIndex == 4;
}

// A stored level shows as 99 - value; the rules keep it in 0..99 (a stored
// 100 is shown as "-1" by a lowering draw and mended by the next raising one).
int ApplyLevelRules(int value, bool up) {
  if (value == 100 && up) value = 0;
  if (value == 127 && !up) value = 99;
  if (value > 100) value = 0;
  return value;
}

std::string PadTo(std::string digits, size_t length) {
  while (digits.size() < length) digits.insert(digits.begin(), '0');
  return digits;
}

void PrintValue(int16_t x, int16_t y, int byteIndex, int width, int value) {
  if (IsLevelByte(byteIndex)) {
    ClearRect(x, y, x + 24, y + 8);
    OutTextXY(x, y, PadTo(std::to_string(99 - value), 2));
  } else if (width >= 2 && width <= 6) {
    ClearRect(x, y, x + 16, y + 8);
    OutTextXY(x, y, PadTo(std::to_string(value), 2));
  } else if (width == 1) {
    ClearRect(x, y, x + 24, y + 8);
    if (value == 1)
      OutTextXY(x + 3, y, "ON");
    else
      OutTextXY(x, y, "OFF");
  } else if (byteIndex == kDelayByte) {
    ClearRect(x, y, x + 24, y + 8);
    OutTextXY(x, y, PadTo(std::to_string(value), 3));
  }
}

}  // namespace

void StepParameter(int16_t x, int16_t y, int byteIndex, bool up, int shift, int width,
                   bool firstDraw) {
  uint8_t& stored = VoiceByte(EditBuffer(), byteIndex);
  const uint8_t mask = static_cast<uint8_t>((1 << width) - 1);
  uint8_t value = static_cast<uint8_t>((stored >> shift) & mask);
  stored = static_cast<uint8_t>(stored & ~(value << shift));
  if (!firstDraw) {
    value = static_cast<uint8_t>(up ? value + 1 : value - 1);
    value &= mask;
  }
  MouseHide();
  if (IsLevelByte(byteIndex)) value = static_cast<uint8_t>(ApplyLevelRules(value, up));
  PrintValue(x, y, byteIndex, width, value);
  MouseShow();
  stored = static_cast<uint8_t>(stored | (value << shift));
}

void ApplyParameterCode(ZoneCode code, bool firstDraw) {
  if (code < 1 || code > kParameterCodes) return;
  const ParameterRow& row = kParameterMap[code - 1];
  StepParameter(row.x, row.y, row.byte, row.direction > 0, row.shift, row.width, firstDraw);
}
