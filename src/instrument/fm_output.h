#pragma once
// What the FM engine does to its mix on the way out: oversampled notes come
// down to the output rate through half-band filters, a DC blocker takes out
// the offset of half-wave FORMs and the slow drift of detuned voices, and a
// soft limiter keeps the sum of many loud notes inside full scale without
// ever clipping it.
#include <cstdint>

constexpr int kFmHalfBandTaps = 33;                // delay: 16 input samples, 8 output samples
constexpr int kFmHalfBandMaxIn = 4 * 32;           // input samples a call takes at most
constexpr double kFmDcBlockerHz = 10;              // one pole: -3 dB here
constexpr float kFmLimiterKnee = 0.6f;             // below it the mix passes untouched
constexpr float kFmLimiterCeiling = 0.98f;         // approached, never reached
constexpr double kFmLimiterReleaseSeconds = 0.15;  // time constant of its recovery

// A half-band filter and decimator by two, with the input samples it keeps.
struct FmDecimator {
  float history[kFmHalfBandTaps - 1];
  int quiet;  // input samples since the last one that was not zero
};

struct FmOutputStage {
  float dcPole, dcIn, dcOut;          // DC blocker
  float limiterRelease, limiterPeak;  // peak follower, per sample
};

void StartFmDecimator(FmDecimator& d);
// Adds outFrames samples, the 2 * outFrames samples of `in` filtered and
// decimated, to `out`. outFrames <= kFmHalfBandMaxIn / 2. Skips the work
// while the input and what the filter holds are all zero.
void DecimateFmHalf(FmDecimator& d, const float* in, int outFrames, bool inputSilent, float* out);

void StartFmOutput(FmOutputStage& o, int sampleRate);
// The DC blocker and the limiter, in place.
void FinishFmOutput(FmOutputStage& o, float* mix, int frames);
// Once nothing plays: forgets the blocker's tail when it has died away far
// below hearing, so that silence is exact zeros. False while it lasts.
bool SettleFmOutput(FmOutputStage& o);
