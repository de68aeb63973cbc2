#pragma once
// Whether a voice is heard: the built-in instrument's engine plays it the
// audition note (midi/audition_note.h), and its loudest sample is looked at.
#include "core/voice_bank.h"

struct FmEngine;

// A peak below this (-60 dBFS) counts as silent.
constexpr float kSilentPeak = 0.001f;
// After the audition note's length, how long its release is listened to.
constexpr double kSoundCheckReleaseSeconds = 0.25;

// The engine is the caller's (it is large); it is restarted here. Stops at
// the first sample loud enough.
bool VoiceSounds(FmEngine& engine, const VoiceData& voice);
