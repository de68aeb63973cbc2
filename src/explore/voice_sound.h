#pragma once
// Whether a voice is heard: the built-in instrument's engine plays it
// briefly, as an audition would, and its loudest sample is looked at.
#include "core/voice_bank.h"

struct FmEngine;

// A peak below this (-60 dBFS) counts as silent.
constexpr float kSilentPeak = 0.001f;
constexpr int kSoundCheckNote = 60;
constexpr int kSoundCheckVelocity = 100;
constexpr double kSoundCheckHoldSeconds = 0.5;  // as long as the audition note
constexpr double kSoundCheckReleaseSeconds = 0.25;

// The engine is the caller's (it is large); it is restarted here. Stops at
// the first sample loud enough.
bool VoiceSounds(FmEngine& engine, const VoiceData& voice);
