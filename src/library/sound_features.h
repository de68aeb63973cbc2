#pragma once
// How a voice sounds, in a few bytes: the built-in engine plays it offline
// (a low, a middle and a high note, each held and released), and each
// rendering is measured into the shape of its octave band energies and its
// loudest level over four time frames, and a few envelope descriptors.
// Voices that sound alike lie near each other.
#include <cstdint>

#include "core/voice_bank.h"

constexpr int kFeatureNotes = 3;
constexpr int kFeatureFrames = 4;
constexpr int kFeatureBands = 8;
constexpr int kEnvelopeDescriptors = 4;
constexpr int kFeaturesPerNote = kFeatureFrames * (kFeatureBands + 1) + kEnvelopeDescriptors;
constexpr int kFeatureBytes = kFeatureNotes * kFeaturesPerNote;

// Raised whenever the measurement below changes; features made by another
// version, or by another version of the engine, are made again.
constexpr int kSoundFeaturesVersion = 2;

// Each byte in half decibels, the bands' depths in quarter decibels (or the
// descriptor's own step), so that a difference of one is about what the
// ear can just tell.
struct SoundFeatures {
  uint8_t bytes[kFeatureBytes];
};

// The engine and buffers one thread renders with; made once per thread.
struct FeatureRenderer;
FeatureRenderer* MakeFeatureRenderer();
void FreeFeatureRenderer(FeatureRenderer* renderer);

void MeasureVoice(FeatureRenderer& renderer, const VoiceData& voice, SoundFeatures& features);

// The sum of the bytes' differences: 0 for voices that render the same. Not
// Euclidean, so that one large difference (a step of FREQ moves every
// band) weighs less against the many small ones of a voice with several
// fields moved.
float FeatureDistance(const uint8_t a[kFeatureBytes], const uint8_t b[kFeatureBytes]);
