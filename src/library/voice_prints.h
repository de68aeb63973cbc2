#pragma once
// What the library tells from a voice's bytes alone: its fingerprint, the
// fields that change its sound, how far it lies from another by its fields,
// and names folded for a search that ignores case.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/voice_bank.h"
#include "core/voice_fields.h"

using VoiceFingerprint = uint64_t;

// A hash of the 36 fields' values: the name and the bits no field uses are
// left out, so copies that sound the same have the same fingerprint.
VoiceFingerprint FingerprintVoice(const VoiceData& voice);
// Sixteen hexadecimal digits, as the rows print it.
std::string FormatFingerprint(VoiceFingerprint fingerprint);

// Bit f set: field f changes this voice's sound. A silent modulator's
// fields, and the feedback into it, change nothing; a silent carrier leaves
// only its LEVEL; DELAY counts only with VIBRATO on, TREMOLO only with an
// operator's AMPMOD on and an AMPMOD only with TREMOLO deeper than 0.
uint64_t SoundingFields(const VoiceData& voice);

// A voice as the distance reads it: each field's value and which sound.
struct FieldPoint {
  uint8_t values[kVoiceFieldCount];
  uint64_t sounding;
};
FieldPoint PlaceVoice(const VoiceData& voice);
// The values alone, as the engine plays them (a LEVEL as PlayedLevel reads it).
void ReadPlayedValues(const VoiceData& voice, uint8_t values[kVoiceFieldCount]);

// The root of the summed squares of the fields' differences, each over its
// range, counting the fields that sound in either voice. 0 for voices that
// sound the same by their fields, 6 at most.
float FieldDistance(const FieldPoint& a, const FieldPoint& b);
// A query's squared terms of FieldDistance for every byte a field's bits
// can lie in, the fields the heaviest first: a scan for the nearest voices
// then reads a voice field by field and drops it once the sum passes the
// nearest so far, most of them after a few fields.
struct FieldTerms {
  float term[kVoiceFieldCount][256];  // by place in the order, then byte
  uint64_t sounding;                  // the query's
};
void PrepareFieldTerms(const FieldPoint& a, FieldTerms& terms);
// Whether FieldDistance(a, the voice's point) squared is beyond bound (the
// sum taken in another order: leave room for its rounding).
bool FieldDistanceBeyond(const FieldTerms& a, const VoiceData& voice, uint64_t sounding,
                         float bound);

// A name in code page 437 with every letter that has two cases in its
// small form (A and a, Ü and ü, Σ and σ), for comparing without case.
std::string FoldName(std::string_view cp437);
char FoldChar(char cp437);
