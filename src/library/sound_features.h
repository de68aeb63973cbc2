#pragma once
// How a voice sounds, in a few bytes: the built-in engine plays it offline
// (a low, a middle and a high note, each held and released), and each
// rendering is measured into the shape of its octave band energies and its
// loudest level over four time frames, its loudness contour, its attack and
// its tremolo. Voices that sound alike lie near each other.
#include <cstdint>

#include "core/voice_bank.h"

constexpr int kFeatureNotes = 3;
constexpr int kFeatureFrames = 4;
constexpr int kFeatureBands = 9;
constexpr int kEnvelopeDescriptors = 2;  // the attack, the tremolo's wobble
constexpr int kContourPoints = 12;
constexpr int kFeaturesPerNote =
    kFeatureFrames * (kFeatureBands + 1) + kEnvelopeDescriptors + kContourPoints;
constexpr int kFeatureBytes = kFeatureNotes * kFeaturesPerNote;

// Raised whenever the measurement below changes; features made by another
// version, or by another version of the engine, are made again.
constexpr int kSoundFeaturesVersion = 4;

// Each byte in half decibels, the bands' depths in quarter decibels (or the
// descriptor's own step), so that a difference of one is about what the
// ear can just tell. Per note: the bands' depths below each frame's
// loudest band, the frames' loudest levels, the envelope descriptors, the
// contour.
struct SoundFeatures {
  uint8_t bytes[kFeatureBytes];
};

// The engine and buffers one thread renders with; made once per thread.
struct FeatureRenderer;
FeatureRenderer* MakeFeatureRenderer();
void FreeFeatureRenderer(FeatureRenderer* renderer);

void MeasureVoice(FeatureRenderer& renderer, const VoiceData& voice, SoundFeatures& features);

// 0 for voices that render the same, symmetric. Per note, three parts, each
// a weighted sum of the bytes' differences that levels off: the band shapes
// (compared also shifted by up to two octaves, at a cost per octave, so that
// a step of a frequency ratio moves a voice, not its whole spectrum away),
// the levels with the attack and tremolo, and the loudness contour. One part
// changed completely (a COARSE switch, another wave) then weighs no more
// than a little change to all the others.
float FeatureDistance(const uint8_t a[kFeatureBytes], const uint8_t b[kFeatureBytes]);
// Never more than FeatureDistance, and cheaper: to leave out sounds that
// cannot be among the nearest.
float FeatureDistanceLeast(const uint8_t a[kFeatureBytes], const uint8_t b[kFeatureBytes]);
