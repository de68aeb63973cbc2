/*
 * Translates between the 32 packed voice bytes and a struct with one byte per field, then turns
 * single fields into ratios, cents, decibels, seconds and radians. Two tables pair each struct
 * member with its bit field, and decoding and encoding both walk them, so the two directions
 * cannot disagree. The conversions keep no state and, the tremolo lookup apart, take their
 * argument as it comes without limiting its range.
 */
#include "instrument/fm_voice_params.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "core/voice_fields.h"

namespace {

// Which field of the voice each member holds: the modulator's field, the
// carrier reading its own.
struct OperatorRow {
  // A pointer to member, so that one row serves both operators: the same member is picked out of
  // op[kFmModulator] and op[kFmCarrier].
  uint8_t FmOperatorFields::*member;
  VoiceFieldId field;
};
// A member without a row here would decode as 0 and be left out when encoding. The 15 rows, read
// for two operators, and the 6 global ones make the 36 fields.
constexpr OperatorRow kOperatorRows[] = {
    {&FmOperatorFields::freq, kModFreq},     {&FmOperatorFields::detune, kModDetune},
    {&FmOperatorFields::level, kModLevel},   {&FmOperatorFields::lo, kModLo},
    {&FmOperatorFields::hi, kModHi},         {&FmOperatorFields::rate, kModRate},
    {&FmOperatorFields::ar, kModAr},         {&FmOperatorFields::ampmod, kModAmpmod},
    {&FmOperatorFields::coarse, kModCoarse}, {&FmOperatorFields::d1r, kModD1r},
    {&FmOperatorFields::form, kModForm},     {&FmOperatorFields::d2r, kModD2r},
    {&FmOperatorFields::d1l, kModD1l},       {&FmOperatorFields::rr, kModRr},
    {&FmOperatorFields::srr, kModSrr},
};

struct GlobalRow {
  uint8_t FmVoiceFields::*member;
  VoiceFieldId field;
};
constexpr GlobalRow kGlobalRows[] = {
    {&FmVoiceFields::feedback, kFeedback}, {&FmVoiceFields::level, kGlobalLevel},
    {&FmVoiceFields::tremolo, kTremolo},   {&FmVoiceFields::delay, kDelay},
    {&FmVoiceFields::vibrato, kVibrato},   {&FmVoiceFields::sustain, kSustain},
};

// The mapping; docs/sound.md gives the same numbers as tables.
constexpr double kAttackFastestSeconds = 0.001;  // AR 63
constexpr double kAttackStepsPerDoubling = 5;    // 5 steps down double the time
constexpr double kDecayFastestSeconds = 0.008;   // D1R, D2R 63, for the whole range
constexpr double kDecayStepsPerDoubling = 4;
constexpr double kReleaseFastestSeconds = 0.010;  // RR, SRR 15, for the whole range
// RR 12 is 3 steps below 15, so two doublings: 40 ms.
constexpr double kReleaseStepsPerDoubling = 1.5;
constexpr double kLevelStepDb = 0.75;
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

}  // namespace

// DecodeFmVoice copies kFmVoiceBytes into a VoiceData, so the two sizes must stay equal.
static_assert(kFmVoiceBytes == kVoiceBytes);

FmVoiceFields DecodeFmVoice(const uint8_t bytes[kFmVoiceBytes]) {
  VoiceData data;
  std::memcpy(data.bytes, bytes, kFmVoiceBytes);
  auto read = [&data](VoiceFieldId field) {
    return static_cast<uint8_t>(ReadVoiceField(data, field));
  };
  FmVoiceFields voice{};
  for (const OperatorRow& row : kOperatorRows) {
    voice.op[kFmModulator].*row.member = read(row.field);
    // The table names only the modulator's fields; the carrier's is looked up from each.
    voice.op[kFmCarrier].*row.member = read(OtherOperatorField(row.field));
  }
  for (const GlobalRow& row : kGlobalRows) voice.*row.member = read(row.field);
  return voice;
}

VoiceData EncodeFmVoice(const FmVoiceFields& fields) {
  // Zeroed first, because the writes below touch only the bits of known fields. Bits outside them
  // do not survive a decode and encode.
  VoiceData data{};
  for (const OperatorRow& row : kOperatorRows) {
    WriteVoiceField(data, row.field, fields.op[kFmModulator].*row.member);
    WriteVoiceField(data, OtherOperatorField(row.field), fields.op[kFmCarrier].*row.member);
  }
  for (const GlobalRow& row : kGlobalRows) WriteVoiceField(data, row.field, fields.*row.member);
  return data;
}

double FmRatio(const FmOperatorFields& op) {
  // FREQ 0 stands for one half, not for silence. With COARSE set, FREQ 0 gives 2 and FREQ 3 gives
  // 12.
  const double ratio = op.freq == 0 ? 0.5 : op.freq;
  return op.coarse ? ratio * kCoarseFactor : ratio;
}

double FmDetuneCents(const FmOperatorFields& op) {
  return kDetuneStepCents * op.detune;
}

double FmLevelDb(const FmOperatorFields& op) {
  // A silent level is infinite attenuation, so callers must expect a value that is not finite.
  if (LevelIsSilent(op.level)) return std::numeric_limits<double>::infinity();
  return kLevelStepDb * PlayedLevel(op.level);
}

double FmKeyScaleDb(const FmOperatorFields& op, int note) {
  const int distance = note - kFmMiddleC;
  const int rise = distance < 0 ? KeyScaleLeftRise(op.lo) : KeyScaleRightRise(op.hi);
  // Linear in the distance and not capped at the span: a rise of 10 gives 5 dB at 24 notes and 7.5
  // dB at 36. The double factor comes first, which keeps the division from being an integer one.
  return kKeyScaleDbPerPixel * rise * std::abs(distance) / kKeyScaleSpanNotes;
}

double FmRateFactor(const FmOperatorFields& op, int note) {
  const int above = note > kFmMiddleC ? note - kFmMiddleC : 0;
  // Notes up to middle C give 1. RATE 3 an octave above it gives 2^(3 * 12 / 24), about 2.8 times
  // the speed.
  return std::exp2(static_cast<double>(op.rate) * above / kRateSpanNotes);
}

double FmAttackSeconds(int ar) {
  // AR 58 gives 2 ms and AR 0 about 6.2 s; unlike a decay, an attack always ends.
  return kAttackFastestSeconds * std::exp2((63 - ar) / kAttackStepsPerDoubling);
}

double FmDecaySeconds(int rate) {
  if (rate == 0) return std::numeric_limits<double>::infinity();  // holds, as on the chips
  return kDecayFastestSeconds * std::exp2((63 - rate) / kDecayStepsPerDoubling);
}

double FmReleaseSeconds(int rate) {
  // Rate 0 still releases, in 10 ms * 2^10, about 10 s.
  return kReleaseFastestSeconds * std::exp2((15 - rate) / kReleaseStepsPerDoubling);
}

double FmSustainDb(int d1l) {
  return kSustainStepDb * d1l;
}

double FmFeedbackRadians(int feedback) {
  // Zero needs its own case, as the formula would give pi/32 for it.
  return feedback == 0 ? 0 : std::numbers::pi * std::exp2(feedback - 5);  // pi/16 .. 4 pi
}

double FmGlobalDb(int level) {
  // A gain, so zero or negative for levels up to 7 (level 5 gives -6 dB), where FmLevelDb returns
  // a positive attenuation.
  return -kGlobalStepDb * (kGlobalLoudest - level);
}

double FmTremoloDb(int tremolo) {
  // The mask keeps the index inside the four entries whatever the argument.
  return kTremoloDepthDb[tremolo & 3];
}

double FmVibratoDelaySeconds(int delay) {
  return kDelayStepSeconds * delay;
}
