#pragma once
// How a voice sounds, in a few bytes: the built-in engine plays it offline
// (a low note and a high one, each held and released), and the rendering
// is measured into log energies in half-octave bands over four time
// frames and a few
// envelope descriptors. Voices that sound alike lie near each other.
#include <cstdint>

#include "core/voice_bank.h"

constexpr int kFeatureNotes = 2;
constexpr int kFeatureFrames = 4;
constexpr int kFeatureBands = 16;
constexpr int kEnvelopeDescriptors = 4;
constexpr int kFeaturesPerNote = kFeatureFrames * kFeatureBands + kEnvelopeDescriptors;
constexpr int kFeatureBytes = kFeatureNotes * kFeaturesPerNote;

// Raised whenever the measurement below changes; features made by another
// version, or by another version of the engine, are made again.
constexpr int kSoundFeaturesVersion = 1;

// Each byte in half decibels (or the descriptor's own step), so that a
// difference of one is about what the ear can just tell.
struct SoundFeatures {
  uint8_t bytes[kFeatureBytes];
};

// The engine and buffers one thread renders with; made once per thread.
struct FeatureRenderer;
FeatureRenderer* MakeFeatureRenderer();
void FreeFeatureRenderer(FeatureRenderer* renderer);

void MeasureVoice(FeatureRenderer& renderer, const VoiceData& voice, SoundFeatures& features);

// Euclidean, in decibels: 0 for voices that render the same.
float FeatureDistance(const uint8_t a[kFeatureBytes], const uint8_t b[kFeatureBytes]);
