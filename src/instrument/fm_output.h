#pragma once
// What the FM engine does to its mix on the way out: oversampled notes come
// down to the output rate through half-band filters, a DC blocker takes out
// the offset of half-wave FORMs and the slow drift of detuned voices, and a
// look-ahead limiter keeps the sum of many loud notes inside full scale by
// turning the gain of both sides down smoothly before a peak arrives,
// never bending the wave itself.
#include <cstdint>

constexpr int kFmHalfBandTaps = 33;                    // delay: 16 input samples, 8 output samples
constexpr int kFmHalfBandMaxIn = 4 * 32;               // input samples a call takes at most
constexpr double kFmDcBlockerHz = 10;                  // one pole: -3 dB here
constexpr float kFmLimiterKnee = 0.6f;                 // below it the mix passes untouched
constexpr float kFmLimiterCeiling = 0.98f;             // approached, never reached
constexpr double kFmLimiterReleaseSeconds = 0.15;      // time constant of its recovery
constexpr double kFmLimiterLookAheadSeconds = 0.0015;  // the gain falls this long before a peak
constexpr double kFmLimiterHoldSeconds = 0.1;  // through a steady wave's peaks and a chord's beats
constexpr int kFmLimiterMaxLookAhead = 768;    // frames: 1.5 ms up to 512 kHz

// A half-band filter and decimator by two, with the input samples it keeps.
struct FmDecimator {
  float history[kFmHalfBandTaps - 1];
  int quiet;  // input samples since the last one that was not zero
};

struct FmOutputStage {
  float dcPole, dcIn[2], dcOut[2];  // DC blocker, per side
  float release;                    // the held gain's recovery per sample
  float held;                       // the gain the next peaks need, before smoothing
  int hold, holdFrames;             // frames the held gain stays before it recovers
  int lookAhead;                    // frames: the limiter's delay
  int at;                           // where the rings below are
  int reduced;                      // gains in the ring below 1
  double gainSum;                   // of the ring: their mean is the gain applied
  float gains[kFmLimiterMaxLookAhead];
  float delayed[2][kFmLimiterMaxLookAhead];
  int quiet;  // frames since a sample that was not settled
};

void StartFmDecimator(FmDecimator& d);
// Adds outFrames samples, the 2 * outFrames samples of `in` filtered and
// decimated, to `out`. outFrames <= kFmHalfBandMaxIn / 2. Skips the work
// while the input and what the filter holds are all zero.
void DecimateFmHalf(FmDecimator& d, const float* in, int outFrames, bool inputSilent, float* out);

void StartFmOutput(FmOutputStage& o, int sampleRate);
// Frames the limiter delays the mix by.
int FmOutputLatency(const FmOutputStage& o);
// The DC blocker and the limiter, in place, on the two sides.
void FinishFmOutput(FmOutputStage& o, float* left, float* right, int frames);
// Once nothing plays: forgets the blocker's tail when it has died away far
// below hearing, so that silence is exact zeros. False while it lasts.
bool SettleFmOutput(FmOutputStage& o);
