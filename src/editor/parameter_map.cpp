#include "editor/parameter_map.h"

#include <string>

#include "core/voice_bank.h"
#include "core/voice_fields.h"
#include "platform/surface.h"
#include "ui/mouse.h"
#include "ui/popup.h"

// clang-format off
const ParameterRow kParameterMap[kParameterCodes] = {
  //  x    y   field         dir     code  parameter
  {  13,  48, kModFreq,     +1 },  //  1  modulator FREQ, upper
  {  13,  48, kModFreq,     -1 },  //  2  modulator FREQ, lower
  { 158,  48, kModForm,     +1 },  //  3  modulator FORM
  { 158,  48, kModForm,     -1 },  //  4
  { 208,  48, kModDetune,   +1 },  //  5  modulator DETUNE
  { 208,  48, kModDetune,   -1 },  //  6
  { 269,  67, kModCoarse,   +1 },  //  7  modulator COARSE switch
  { 269,  28, kModAmpmod,   +1 },  //  8  modulator AMPMOD switch
  {  13, 132, kModLo,       -1 },  //  9  modulator LO: the upper arrow lowers
  {  13, 132, kModLo,       +1 },  // 10
  { 158, 132, kModHi,       -1 },  // 11  modulator HI: the upper arrow lowers
  { 158, 132, kModHi,       +1 },  // 12
  { 208, 132, kModRate,     +1 },  // 13  modulator RATE
  { 208, 132, kModRate,     -1 },  // 14
  { 272, 132, kModLevel,    -1 },  // 15  modulator LEVEL: shown as 99 - value
  { 272, 132, kModLevel,    +1 },  // 16
  {  13, 238, kCarFreq,     +1 },  // 17  carrier FREQ
  {  13, 238, kCarFreq,     -1 },  // 18
  { 158, 238, kCarForm,     +1 },  // 19  carrier FORM
  { 158, 238, kCarForm,     -1 },  // 20
  { 208, 238, kCarDetune,   +1 },  // 21  carrier DETUNE
  { 208, 238, kCarDetune,   -1 },  // 22
  { 269, 257, kCarCoarse,   +1 },  // 23  carrier COARSE switch
  { 269, 218, kCarAmpmod,   +1 },  // 24  carrier AMPMOD switch
  {  13, 322, kCarLo,       -1 },  // 25  carrier LO: the upper arrow lowers
  {  13, 322, kCarLo,       +1 },  // 26
  { 158, 322, kCarHi,       -1 },  // 27  carrier HI: the upper arrow lowers
  { 158, 322, kCarHi,       +1 },  // 28
  { 208, 322, kCarRate,     +1 },  // 29  carrier RATE
  { 208, 322, kCarRate,     -1 },  // 30
  { 272, 322, kCarLevel,    -1 },  // 31  carrier LEVEL: shown as 99 - value
  { 272, 322, kCarLevel,    +1 },  // 32
  {   9, 427, kDelay,       +1 },  // 33  DELAY
  {   9, 427, kDelay,       -1 },  // 34
  {  60, 427, kGlobalLevel, +1 },  // 35  global LEVEL
  {  60, 427, kGlobalLevel, -1 },  // 36
  { 114, 407, kVibrato,     +1 },  // 37  VIBRATO switch
  { 174, 427, kTremolo,     +1 },  // 38  TREMOLO LEVEL
  { 174, 427, kTremolo,     -1 },  // 39
  { 227, 407, kSustain,     +1 },  // 40  SUSTAIN switch
  { 286, 427, kFeedback,    +1 },  // 41  FEEDBACK
  { 286, 427, kFeedback,    -1 },  // 42
  { 348, 132, kModAr,       +1 },  // 43  modulator AR
  { 348, 132, kModAr,       -1 },  // 44
  { 398, 132, kModD1l,      +1 },  // 45  modulator D1L
  { 398, 132, kModD1l,      -1 },  // 46
  { 448, 132, kModD1r,      +1 },  // 47  modulator D1R
  { 448, 132, kModD1r,      -1 },  // 48
  { 498, 132, kModD2r,      +1 },  // 49  modulator D2R
  { 498, 132, kModD2r,      -1 },  // 50
  { 548, 132, kModRr,       +1 },  // 51  modulator RR
  { 548, 132, kModRr,       -1 },  // 52
  { 598, 132, kModSrr,      +1 },  // 53  modulator SRR
  { 598, 132, kModSrr,      -1 },  // 54
  { 348, 322, kCarAr,       +1 },  // 55  carrier AR
  { 348, 322, kCarAr,       -1 },  // 56
  { 398, 322, kCarD1l,      +1 },  // 57  carrier D1L
  { 398, 322, kCarD1l,      -1 },  // 58
  { 448, 322, kCarD1r,      +1 },  // 59  carrier D1R
  { 448, 322, kCarD1r,      -1 },  // 60
  { 498, 322, kCarD2r,      +1 },  // 61  carrier D2R
  { 498, 322, kCarD2r,      -1 },  // 62
  { 548, 322, kCarRr,       +1 },  // 63  carrier RR
  { 548, 322, kCarRr,       -1 },  // 64
  { 598, 322, kCarSrr,      +1 },  // 65  carrier SRR
  { 598, 322, kCarSrr,      -1 },  // 66
};
// clang-format on

namespace {

// A stored level shows as 99 - value and otherwise as it plays, but for the
// arrows' wrap: raising past 99 comes round to 0, and a stored 100 stays for
// a lowering draw (shown as "-1", mended by the next raising one).
int ApplyLevelRules(int value, bool up) {
  if (up && value > kLevelSilent) return kLevelLoudest;
  if (!up && value == kLevelSilent + 1) return value;
  return PlayedLevel(value);
}

std::string PadTo(std::string digits, size_t length) {
  while (digits.size() < length) digits.insert(digits.begin(), '0');
  return digits;
}

void PrintValue(int16_t x, int16_t y, FieldDisplay display, int value) {
  switch (display) {
    case FieldDisplay::LevelInverse:
      ClearRect(x, y, x + 24, y + 8);
      OutTextXY(x, y, PadTo(std::to_string(kLevelSilent - value), 2));
      break;
    case FieldDisplay::TwoDigits:
      ClearRect(x, y, x + 16, y + 8);
      OutTextXY(x, y, PadTo(std::to_string(value), 2));
      break;
    case FieldDisplay::Switch:
      ClearRect(x, y, x + 24, y + 8);
      if (value == 1)
        OutTextXY(x + 3, y, "ON");
      else
        OutTextXY(x, y, "OFF");
      break;
    case FieldDisplay::ThreeDigits:
      ClearRect(x, y, x + 24, y + 8);
      OutTextXY(x, y, PadTo(std::to_string(value), 3));
      break;
  }
}

}  // namespace

// An arrow wraps within the field's bits; only a level keeps to its rules.
void StepParameter(int16_t x, int16_t y, VoiceFieldId field, bool up, bool firstDraw) {
  const FieldDisplay display = kVoiceFields[field].display;
  int value = ReadVoiceField(EditBuffer(), field);
  if (!firstDraw) value = (up ? value + 1 : value - 1) & VoiceFieldMask(field);
  MouseHide();
  if (display == FieldDisplay::LevelInverse) value = ApplyLevelRules(value, up);
  PrintValue(x, y, display, value);
  MouseShow();
  WriteVoiceField(EditBuffer(), field, value);
}

void ApplyParameterCode(ZoneCode code, bool firstDraw) {
  if (code < 1 || code > kParameterCodes) return;
  const ParameterRow& row = kParameterMap[code - 1];
  StepParameter(row.x, row.y, row.field, row.direction > 0, firstDraw);
}
