#pragma once
// The 36 fields of a voice's 32 bytes: where each sits, its range, how the
// editor shows it and which group it belongs to. Every reader and writer of
// a field (the editor's arrows, the graphs, the engine's decoding, the help
// pages, mutation, the library's distances) goes through this one table.
#include <cstdint>

#include "core/voice_data.h"

enum class FieldOperator : uint8_t { Modulator, Carrier, Global };

// What a field shapes; locks and distances act on whole groups.
enum class FieldGroup : uint8_t { Pitch, Wave, Levels, KeyScaling, Envelope, Lfo };
constexpr int kFieldGroupCount = 6;

// How the editor prints a value.
enum class FieldDisplay : uint8_t {
  TwoDigits,     // 00..63
  LevelInverse,  // stored 0 shows 99: the editor prints 99 - value
  Switch,        // OFF / ON
  ThreeDigits,   // DELAY
};

// Scale fields interpolate; a choice (a waveform, a switch) only switches.
enum class FieldKind : uint8_t { Scale, Choice };

// In the order of the editor's controls (its first zone code of each field).
enum VoiceFieldId : uint8_t {
  kModFreq,
  kModForm,
  kModDetune,
  kModCoarse,
  kModAmpmod,
  kModLo,
  kModHi,
  kModRate,
  kModLevel,
  kCarFreq,
  kCarForm,
  kCarDetune,
  kCarCoarse,
  kCarAmpmod,
  kCarLo,
  kCarHi,
  kCarRate,
  kCarLevel,
  kDelay,
  kGlobalLevel,
  kVibrato,
  kTremolo,
  kSustain,
  kFeedback,
  kModAr,
  kModD1l,
  kModD1r,
  kModD2r,
  kModRr,
  kModSrr,
  kCarAr,
  kCarD1l,
  kCarD1r,
  kCarD2r,
  kCarRr,
  kCarSrr,
  kVoiceFieldCount
};
static_assert(kVoiceFieldCount == 36);

struct VoiceField {
  const char* name;  // as the editor labels it
  FieldOperator op;
  uint8_t byte;  // 1..32
  uint8_t shift, width;
  uint8_t min, max;  // the values that mean something; a LEVEL's are kLevelLoudest, kLevelSilent
  uint8_t step;      // one click of the editor's arrow
  FieldDisplay display;
  FieldGroup group;
  FieldKind kind;
};

extern const VoiceField kVoiceFields[kVoiceFieldCount];
extern const char* const kFieldGroupNames[kFieldGroupCount];

// An operator's LEVEL runs from 0 (loudest) to 99 (silent), the range of its
// rows in the table, but its seven bits may store up to 127: a stored 127
// plays as silent, 100 to 126 as loudest. The engine, the editor's first
// draw, the explorer and the library's prints all read a level this way.
constexpr int kLevelLoudest = 0;
constexpr int kLevelSilent = 99;
constexpr int kLevelStoredSilent = 127;
constexpr int PlayedLevel(int stored) {
  if (stored == kLevelStoredSilent) return kLevelSilent;
  return stored > kLevelSilent ? kLevelLoudest : stored;
}
constexpr bool LevelIsSilent(int stored) {
  return PlayedLevel(stored) == kLevelSilent;
}

// The stored bits of a field (a LEVEL may hold up to 127 on disk).
int ReadVoiceField(const VoiceData& voice, VoiceFieldId id);
// Writes the low `width` bits of value; every other bit of the byte is kept.
void WriteVoiceField(VoiceData& voice, VoiceFieldId id, int value);
// The largest value the field's bits hold.
int VoiceFieldMask(VoiceFieldId id);
// A value brought into the field's range.
int ClampVoiceField(VoiceFieldId id, int value);

// The same field of the other operator (a global field is its own).
VoiceFieldId OtherOperatorField(VoiceFieldId id);

// Key scaling as the editor's graph draws it: how many pixels each end of
// the curve (two octaves below and above middle C) stands above the middle
// row; the engine turns each pixel into half a dB.
int KeyScaleLeftRise(int lo);
int KeyScaleRightRise(int hi);
