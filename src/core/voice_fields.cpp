/*
 * Describes each voice parameter as a row of one table (its byte, shift, width and range) and
 * reads or writes any of them through that row. A field's id is its row index, so table order and
 * ids must stay in step. Several fields share a byte, so a write changes just its own bits. Range
 * limits are a separate step: callers clamp a value before writing it if it may lie outside the
 * field's range. The two key-scaling tables serve the drawing of the curve and don't touch voice
 * data.
 */
#include "core/voice_fields.h"

namespace {

using enum FieldOperator;
using enum FieldGroup;
using enum FieldDisplay;
using enum FieldKind;

}  // namespace

// clang-format off
const VoiceField kVoiceFields[kVoiceFieldCount] = {
  // name       operator   byte shift width min max step display       group       kind
  {"FREQ",      Modulator,  1, 0, 4, 0,  15, 1, TwoDigits,    Pitch,      Scale },
  {"FORM",      Modulator, 11, 6, 2, 0,   3, 1, TwoDigits,    Wave,       Choice},
  {"DETUNE",    Modulator,  1, 4, 4, 0,  15, 1, TwoDigits,    Pitch,      Scale },
  {"COARSE",    Modulator,  9, 6, 1, 0,   1, 1, Switch,       Pitch,      Choice},
  {"AMPMOD",    Modulator,  9, 7, 1, 0,   1, 1, Switch,       Lfo,        Choice},
  {"LO",        Modulator,  5, 0, 4, 0,  15, 1, TwoDigits,    KeyScaling, Scale },
  {"HI",        Modulator,  5, 4, 4, 0,  15, 1, TwoDigits,    KeyScaling, Scale },
  {"RATE",      Modulator,  7, 6, 2, 0,   3, 1, TwoDigits,    KeyScaling, Scale },
  {"LEVEL",     Modulator,  3, 0, 7, 0,  99, 1, LevelInverse, Levels,     Scale },
  {"FREQ",      Carrier,    2, 0, 4, 0,  15, 1, TwoDigits,    Pitch,      Scale },
  {"FORM",      Carrier,   12, 6, 2, 0,   3, 1, TwoDigits,    Wave,       Choice},
  {"DETUNE",    Carrier,    2, 4, 4, 0,  15, 1, TwoDigits,    Pitch,      Scale },
  {"COARSE",    Carrier,   10, 6, 1, 0,   1, 1, Switch,       Pitch,      Choice},
  {"AMPMOD",    Carrier,   10, 7, 1, 0,   1, 1, Switch,       Lfo,        Choice},
  {"LO",        Carrier,    6, 0, 4, 0,  15, 1, TwoDigits,    KeyScaling, Scale },
  {"HI",        Carrier,    6, 4, 4, 0,  15, 1, TwoDigits,    KeyScaling, Scale },
  {"RATE",      Carrier,    8, 6, 2, 0,   3, 1, TwoDigits,    KeyScaling, Scale },
  {"LEVEL",     Carrier,    4, 0, 7, 0,  99, 1, LevelInverse, Levels,     Scale },
  {"DELAY",     Global,    22, 0, 7, 0, 127, 1, ThreeDigits,  Lfo,        Scale },
  {"LEVEL",     Global,    16, 4, 3, 0,   7, 1, TwoDigits,    Levels,     Scale },
  {"VIBRATO",   Global,    24, 7, 1, 0,   1, 1, Switch,       Lfo,        Choice},
  {"TREMOLO",   Global,    16, 0, 2, 0,   3, 1, TwoDigits,    Lfo,        Scale },
  {"SUSTAIN",   Global,    24, 6, 1, 0,   1, 1, Switch,       Envelope,   Choice},
  {"FEEDBACK",  Global,    15, 3, 3, 0,   7, 1, TwoDigits,    Wave,       Scale },
  {"AR",        Modulator,  7, 0, 6, 0,  63, 1, TwoDigits,    Envelope,   Scale },
  {"D1L",       Modulator, 13, 4, 4, 0,  15, 1, TwoDigits,    Envelope,   Scale },
  {"D1R",       Modulator,  9, 0, 6, 0,  63, 1, TwoDigits,    Envelope,   Scale },
  {"D2R",       Modulator, 11, 0, 6, 0,  63, 1, TwoDigits,    Envelope,   Scale },
  {"RR",        Modulator, 13, 0, 4, 0,  15, 1, TwoDigits,    Envelope,   Scale },
  {"SRR",       Modulator, 20, 0, 4, 0,  15, 1, TwoDigits,    Envelope,   Scale },
  {"AR",        Carrier,    8, 0, 6, 0,  63, 1, TwoDigits,    Envelope,   Scale },
  {"D1L",       Carrier,   14, 4, 4, 0,  15, 1, TwoDigits,    Envelope,   Scale },
  {"D1R",       Carrier,   10, 0, 6, 0,  63, 1, TwoDigits,    Envelope,   Scale },
  {"D2R",       Carrier,   12, 0, 6, 0,  63, 1, TwoDigits,    Envelope,   Scale },
  {"RR",        Carrier,   14, 0, 4, 0,  15, 1, TwoDigits,    Envelope,   Scale },
  {"SRR",       Carrier,   21, 0, 4, 0,  15, 1, TwoDigits,    Envelope,   Scale },
};
// clang-format on

const char* const kFieldGroupNames[kFieldGroupCount] = {"Pitch",       "Wave",     "Levels",
                                                        "Key scaling", "Envelope", "LFO"};

namespace {

// Pixels each end of the key-scaling curve stands above its middle row.
constexpr int kKeyScaleLeftRise[16] = {24, 21, 18, 15, 12,  9,   6,   3,
                                       0,  -3, -6, -9, -12, -15, -18, -21};
constexpr int kKeyScaleRightRise[16] = {0,   6,   3,   0,  -3,  -6,  -9,  -12,
                                        -15, -18, -21, -9, -12, -15, -18, -21};

// The distance between matching rows of the two operators: rows 0 to 8 are the modulator's and 9
// to 17 the carrier's, in the same order. Adding a row to one block needs its partner in the
// other.
constexpr int kOperatorFields = kCarFreq - kModFreq;  // the carrier's rows follow the modulator's
// The envelope rows form a second such pair of blocks after the six global rows: 24 to 29 for the
// modulator, 30 to 35 for the carrier.
constexpr int kFirstEnvelope = kModAr;
constexpr int kEnvelopeFields = kCarAr - kModAr;

uint8_t FieldMask(const VoiceField& field) {
  // A width of 4 gives 15 and a width of 7 gives 127. The mask isn't shifted yet; callers move it
  // to the field's place.
  return static_cast<uint8_t>((1 << field.width) - 1);
}

}  // namespace

int ReadVoiceField(const VoiceData& voice, VoiceFieldId id) {
  const VoiceField& field = kVoiceFields[id];
  // With 0xA5 in byte 1, FREQ (shift 0) reads 5 and DETUNE (shift 4) reads 10. The result isn't
  // clamped, so a LEVEL byte of 127 reads as 127 although the field's max is 99.
  return (VoiceByte(voice, field.byte) >> field.shift) & FieldMask(field);
}

void WriteVoiceField(VoiceData& voice, VoiceFieldId id, int value) {
  const VoiceField& field = kVoiceFields[id];
  const uint8_t mask = FieldMask(field);
  uint8_t& stored = VoiceByte(voice, field.byte);
  // Clears the field's bits and puts the new ones in, leaving its neighbours alone: writing DETUNE
  // 3 into 0xA5 gives 0x35. Masking the value keeps excess bits from spilling over, so 17 in a
  // 4-bit field is stored as 1.
  stored = static_cast<uint8_t>((stored & ~(mask << field.shift)) |
                                ((static_cast<unsigned>(value) & mask) << field.shift));
}

// The largest value the field's bits can hold, which may exceed its max: 127 against 99 for an
// operator's LEVEL.
int VoiceFieldMask(VoiceFieldId id) {
  return FieldMask(kVoiceFields[id]);
}

int ClampVoiceField(VoiceFieldId id, int value) {
  const VoiceField& field = kVoiceFields[id];
  // An operator's LEVEL of 120 becomes 99 here, whereas WriteVoiceField alone would store 120, as
  // it fits in 7 bits.
  return value < field.min ? field.min : value > field.max ? field.max : value;
}

// Gives the same parameter of the other operator: FREQ goes from row 0 to 9 and back, AR from 24
// to 30 and back. Global fields have no partner and return themselves.
VoiceFieldId OtherOperatorField(VoiceFieldId id) {
  const int i = id;
  if (i < kOperatorFields) return static_cast<VoiceFieldId>(i + kOperatorFields);
  if (i < 2 * kOperatorFields) return static_cast<VoiceFieldId>(i - kOperatorFields);
  if (i >= kFirstEnvelope && i < kFirstEnvelope + kEnvelopeFields)
    return static_cast<VoiceFieldId>(i + kEnvelopeFields);
  // Takes each id from the carrier's envelope onward, which works because those rows end the
  // table. A row added after them would need its own test before this one.
  if (i >= kFirstEnvelope + kEnvelopeFields) return static_cast<VoiceFieldId>(i - kEnvelopeFields);
  return id;
}

int KeyScaleLeftRise(int lo) {
  // The mask keeps the index within the 16 entries, so 16 wraps to entry 0 instead of reading past
  // the table. An lo of 3 gives 15 pixels above the middle row, 11 gives 9 below it.
  return kKeyScaleLeftRise[lo & 15];
}

int KeyScaleRightRise(int hi) {
  // The index wraps as on the left side; negative results lie below the middle row.
  return kKeyScaleRightRise[hi & 15];
}
