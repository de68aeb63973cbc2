#include "instrument/fm_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>

namespace {

constexpr int kCenter = (kFmHalfBandTaps - 1) / 2;
constexpr int kPairs = (kCenter + 1) / 2;  // the nonzero taps either side: at odd distances
constexpr double kKaiserBeta = 7.9;        // about 80 dB down from a third of the input rate
constexpr float kSettledDc = 1e-5f;        // -100 dB of full scale

double BesselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// The taps at distances 1, 3, 5 ... from the center (whose tap is 1/2): a
// Kaiser-windowed sinc cut at a quarter of the input rate, passing up to a
// sixth of it, stopping from a third of it.
struct HalfBand {
  float tap[kPairs];
};

HalfBand DesignHalfBand() {
  HalfBand h{};
  double sum = 0;
  for (int p = 0; p < kPairs; ++p) {
    const int j = 2 * p + 1;
    const double r = static_cast<double>(j) / (kCenter + 1);
    const double window = BesselI0(kKaiserBeta * std::sqrt(1 - r * r)) / BesselI0(kKaiserBeta);
    const double sinc = std::sin(std::numbers::pi * j / 2) / (std::numbers::pi * j);
    h.tap[p] = static_cast<float>(sinc * window);
    sum += 2 * sinc * window;
  }
  for (float& t : h.tap) t = static_cast<float>(t * 0.5 / sum);  // unit gain at DC
  return h;
}

const HalfBand& TheHalfBand() {
  static const HalfBand h = DesignHalfBand();
  return h;
}

}  // namespace

void StartFmDecimator(FmDecimator& d) {
  std::fill(std::begin(d.history), std::end(d.history), 0.0f);
  d.quiet = kFmHalfBandTaps;
}

void DecimateFmHalf(FmDecimator& d, const float* in, int outFrames, bool inputSilent, float* out) {
  const int n = 2 * outFrames;
  if (inputSilent) {
    if (d.quiet >= kFmHalfBandTaps) return;
    d.quiet += n;
  } else {
    d.quiet = 0;
  }
  constexpr int kKept = kFmHalfBandTaps - 1;
  float w[kKept + kFmHalfBandMaxIn];
  std::memcpy(w, d.history, sizeof d.history);
  if (inputSilent)
    std::fill(w + kKept, w + kKept + n, 0.0f);
  else
    std::memcpy(w + kKept, in, sizeof(float) * static_cast<size_t>(n));
  const HalfBand& h = TheHalfBand();
  for (int k = 0; k < outFrames; ++k) {
    const float* c = w + 2 * k + kCenter;
    float y = 0.5f * c[0];
    for (int p = 0; p < kPairs; ++p) y += h.tap[p] * (c[-(2 * p + 1)] + c[2 * p + 1]);
    out[k] += y;
  }
  std::memcpy(d.history, w + n, sizeof d.history);
}

void StartFmOutput(FmOutputStage& o, int sampleRate) {
  o.dcPole = static_cast<float>(std::exp(-2 * std::numbers::pi * kFmDcBlockerHz / sampleRate));
  o.dcIn = 0;
  o.dcOut = 0;
  o.limiterRelease = static_cast<float>(std::exp(-1.0 / (kFmLimiterReleaseSeconds * sampleRate)));
  o.limiterPeak = 0;
}

void FinishFmOutput(FmOutputStage& o, float* mix, int frames) {
  constexpr float kRoom = kFmLimiterCeiling - kFmLimiterKnee;
  float in = o.dcIn, out = o.dcOut, peak = o.limiterPeak;
  for (int i = 0; i < frames; ++i) {
    const float x = mix[i];
    out = x - in + o.dcPole * out;
    in = x;
    // The peak follower rises at once and falls slowly; above the knee the
    // gain bends the peak smoothly towards the ceiling, so that no sample,
    // which is never above the peak, can pass it.
    peak = std::max(std::fabs(out), peak * o.limiterRelease);
    float y = out;
    if (peak > kFmLimiterKnee) {
      y *= (kFmLimiterKnee + kRoom * std::tanh((peak - kFmLimiterKnee) / kRoom)) / peak;
      y = std::clamp(y, -kFmLimiterCeiling, kFmLimiterCeiling);  // only ever a rounding
    } else {
      peak = 0;  // below the knee only the next samples count
    }
    mix[i] = y;
  }
  o.dcIn = in;
  o.dcOut = out;
  o.limiterPeak = peak;
}

bool SettleFmOutput(FmOutputStage& o) {
  if (std::fabs(o.dcOut) >= kSettledDc || std::fabs(o.dcIn) >= kSettledDc) return false;
  o.dcOut = 0;
  o.dcIn = 0;
  o.limiterPeak = 0;
  return true;
}
