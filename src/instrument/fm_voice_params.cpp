#include "instrument/fm_voice_params.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Where each field sits: (byte, shift, width), the modulator's byte; the
// carrier reads the byte one higher, as in the voice editor.
struct FieldRow {
  uint8_t FmOperatorFields::*field;
  uint8_t byte, shift, width;
};
constexpr FieldRow kOperatorFieldMap[] = {
    {&FmOperatorFields::freq, 1, 0, 4},   {&FmOperatorFields::detune, 1, 4, 4},
    {&FmOperatorFields::level, 3, 0, 7},  {&FmOperatorFields::lo, 5, 0, 4},
    {&FmOperatorFields::hi, 5, 4, 4},     {&FmOperatorFields::rate, 7, 6, 2},
    {&FmOperatorFields::ar, 7, 0, 6},     {&FmOperatorFields::ampmod, 9, 7, 1},
    {&FmOperatorFields::coarse, 9, 6, 1}, {&FmOperatorFields::d1r, 9, 0, 6},
    {&FmOperatorFields::form, 11, 6, 2},  {&FmOperatorFields::d2r, 11, 0, 6},
    {&FmOperatorFields::d1l, 13, 4, 4},   {&FmOperatorFields::rr, 13, 0, 4},
    {&FmOperatorFields::srr, 20, 0, 4},
};

struct GlobalRow {
  uint8_t FmVoiceFields::*field;
  uint8_t byte, shift, width;
};
constexpr GlobalRow kGlobalFieldMap[] = {
    {&FmVoiceFields::feedback, 15, 3, 3}, {&FmVoiceFields::level, 16, 4, 3},
    {&FmVoiceFields::tremolo, 16, 0, 2},  {&FmVoiceFields::delay, 22, 0, 7},
    {&FmVoiceFields::vibrato, 24, 7, 1},  {&FmVoiceFields::sustain, 24, 6, 1},
};

// The mapping; docs/sound.md gives the same numbers as tables.
constexpr double kAttackFastestSeconds = 0.001;   // AR 63
constexpr double kAttackStepsPerDoubling = 5;     // 5 steps down double the time
constexpr double kDecayFastestSeconds = 0.008;    // D1R, D2R 63, for the whole range
constexpr double kDecayStepsPerDoubling = 4;      // so that rate 0 all but holds
constexpr double kReleaseFastestSeconds = 0.010;  // RR, SRR 15, for the whole range
constexpr double kReleaseStepsPerDoubling = 1.5;
constexpr double kLevelStepDb = 0.75;
constexpr int kLevelSilent = 99;
constexpr double kSustainStepDb = 3;
constexpr double kDetuneStepCents = 2;
constexpr double kCoarseFactor = 4;
constexpr double kGlobalStepDb = 3;
constexpr int kGlobalLoudest = 7;
constexpr double kDelayStepSeconds = 0.020;
constexpr double kTremoloDepthDb[4] = {1.5, 3, 6, 12};
constexpr int kRateSpanNotes = 24;  // RATE r: r doublings of speed over two octaves up

// Key scaling follows the editor's graph: its ends lie two octaves from
// middle C, and each pixel an end stands above the middle row is half a dB.
constexpr double kKeyScaleDbPerPixel = 0.5;
constexpr int kKeyScaleSpanNotes = 24;
constexpr int kKeyScaleLeftRise[16] = {24, 21, 18, 15, 12,  9,   6,   3,
                                       0,  -3, -6, -9, -12, -15, -18, -21};
constexpr int kKeyScaleRightRise[16] = {0,   6,   3,   0,  -3,  -6,  -9,  -12,
                                        -15, -18, -21, -9, -12, -15, -18, -21};

uint8_t ReadField(const uint8_t bytes[kFmVoiceBytes], int byte, int shift, int width) {
  return static_cast<uint8_t>((bytes[byte - 1] >> shift) & ((1 << width) - 1));
}

}  // namespace

FmVoiceFields DecodeFmVoice(const uint8_t bytes[kFmVoiceBytes]) {
  FmVoiceFields voice{};
  for (int op = 0; op < kFmOperators; ++op)
    for (const FieldRow& row : kOperatorFieldMap)
      voice.op[op].*row.field = ReadField(bytes, row.byte + op, row.shift, row.width);
  for (const GlobalRow& row : kGlobalFieldMap)
    voice.*row.field = ReadField(bytes, row.byte, row.shift, row.width);
  return voice;
}

double FmRatio(const FmOperatorFields& op) {
  const double ratio = op.freq == 0 ? 0.5 : op.freq;
  return op.coarse ? ratio * kCoarseFactor : ratio;
}

double FmDetuneCents(const FmOperatorFields& op) {
  return kDetuneStepCents * op.detune;
}

// A stored level above 99 plays as the editor first shows it: 127 as
// silent, 100 to 126 as full.
double FmLevelDb(const FmOperatorFields& op) {
  int level = op.level;
  if (level == 127) level = kLevelSilent;
  if (level > kLevelSilent) level = 0;
  if (level == kLevelSilent) return std::numeric_limits<double>::infinity();
  return kLevelStepDb * level;
}

double FmKeyScaleDb(const FmOperatorFields& op, int note) {
  const int distance = note - kFmMiddleC;
  const int rise = distance < 0 ? kKeyScaleLeftRise[op.lo] : kKeyScaleRightRise[op.hi];
  return kKeyScaleDbPerPixel * rise * std::abs(distance) / kKeyScaleSpanNotes;
}

double FmRateFactor(const FmOperatorFields& op, int note) {
  const int above = note > kFmMiddleC ? note - kFmMiddleC : 0;
  return std::exp2(static_cast<double>(op.rate) * above / kRateSpanNotes);
}

double FmAttackSeconds(int ar) {
  return kAttackFastestSeconds * std::exp2((63 - ar) / kAttackStepsPerDoubling);
}

double FmDecaySeconds(int rate) {
  return kDecayFastestSeconds * std::exp2((63 - rate) / kDecayStepsPerDoubling);
}

double FmReleaseSeconds(int rate) {
  return kReleaseFastestSeconds * std::exp2((15 - rate) / kReleaseStepsPerDoubling);
}

double FmSustainDb(int d1l) {
  return kSustainStepDb * d1l;
}

double FmFeedbackRadians(int feedback) {
  return feedback == 0 ? 0 : std::numbers::pi * std::exp2(feedback - 5);  // pi/16 .. 4 pi
}

double FmGlobalDb(int level) {
  return -kGlobalStepDb * (kGlobalLoudest - level);
}

double FmTremoloDb(int tremolo) {
  return kTremoloDepthDb[tremolo & 3];
}

double FmVibratoDelaySeconds(int delay) {
  return kDelayStepSeconds * delay;
}
