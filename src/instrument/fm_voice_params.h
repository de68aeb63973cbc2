#pragma once
// The 32 voice bytes as the FM engine reads them: the 36 fields at the bits
// the voice editor steps (every other bit is ignored), and what each field
// means in the units the engine renders with. docs/sound.md tabulates it.
#include <cstdint>
#include <numbers>

#include "core/voice_data.h"

constexpr int kFmVoiceBytes = 32;  // byte k of a voice is bytes[k - 1]
constexpr int kFmOperators = 2;
constexpr int kFmModulator = 0;
constexpr int kFmCarrier = 1;

struct FmOperatorFields {
  uint8_t freq, detune, level, lo, hi, rate, ar, ampmod, coarse, d1r, form, d2r, d1l, rr, srr;
};

struct FmVoiceFields {
  FmOperatorFields op[kFmOperators];
  uint8_t feedback, level, tremolo, delay, vibrato, sustain;
};

FmVoiceFields DecodeFmVoice(const uint8_t bytes[kFmVoiceBytes]);
// The voice holding these fields, every other bit zero.
VoiceData EncodeFmVoice(const FmVoiceFields& fields);

// Fixed points of the sound.
constexpr double kFmEnvelopeRangeDb = 96;  // a decay or release ends this far down
constexpr double kFmModulationRadians = 4 * std::numbers::pi;  // peak swing of a full modulator
constexpr double kFmVibratoHz = 5.5;
constexpr double kFmVibratoCents = 15;  // peak pitch swing once faded in
constexpr double kFmVibratoFadeSeconds = 0.25;
constexpr double kFmTremoloHz = 4.0;
constexpr int kFmMiddleC = 60;

// What the fields mean.
double FmRatio(const FmOperatorFields& op);                 // FREQ and COARSE
double FmDetuneCents(const FmOperatorFields& op);           // DETUNE
double FmLevelDb(const FmOperatorFields& op);               // LEVEL played, as attenuation
double FmKeyScaleDb(const FmOperatorFields& op, int note);  // LO/HI: + louder, - softer
double FmRateFactor(const FmOperatorFields& op, int note);  // RATE: envelope speed-up
double FmAttackSeconds(int ar);                             // AR: silence to full level
double FmDecaySeconds(int rate);          // D1R, D2R: for the whole range; 0: infinite
double FmReleaseSeconds(int rate);        // RR, SRR: for the whole envelope range
double FmSustainDb(int d1l);              // D1L: where the first decay ends
double FmFeedbackRadians(int feedback);   // peak phase the modulator feeds back
double FmGlobalDb(int level);             // global LEVEL, 0 for 7
double FmTremoloDb(int tremolo);          // TREMOLO LEVEL: peak-to-peak dip
double FmVibratoDelaySeconds(int delay);  // DELAY: note start to the vibrato's fade-in
