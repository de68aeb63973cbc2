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
constexpr float kHoldTolerance = 1.01f;    // 0.09 dB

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

// The gain that brings a peak above the knee onto the limiter's curve: the
// knee plus the room above it, approached as a tanh.
float CurveGain(float peak) {
  constexpr float kRoom = kFmLimiterCeiling - kFmLimiterKnee;
  if (peak <= kFmLimiterKnee) return 1;
  return (kFmLimiterKnee + kRoom * std::tanh((peak - kFmLimiterKnee) / kRoom)) / peak;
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
  for (int side = 0; side < 2; ++side) o.dcIn[side] = o.dcOut[side] = 0;
  o.release = static_cast<float>(std::exp(-1.0 / (kFmLimiterReleaseSeconds * sampleRate)));
  o.lookAhead = std::clamp(static_cast<int>(std::lround(kFmLimiterLookAheadSeconds * sampleRate)),
                           1, kFmLimiterMaxLookAhead);
  o.holdFrames =
      std::max(o.lookAhead, static_cast<int>(std::lround(kFmLimiterHoldSeconds * sampleRate)));
  o.held = 1;
  o.hold = 0;
  o.at = 0;
  o.reduced = 0;
  o.gainSum = o.lookAhead;
  std::fill(std::begin(o.gains), std::end(o.gains), 1.0f);
  for (float* side : o.delayed) std::fill(side, side + kFmLimiterMaxLookAhead, 0.0f);
  o.quiet = o.lookAhead;
}

int FmOutputLatency(const FmOutputStage& o) {
  return o.lookAhead;
}

void FinishFmOutput(FmOutputStage& o, float* left, float* right, int frames) {
  float* sides[2] = {left, right};
  const int n = o.lookAhead;
  constexpr float kRecovered = 1 - 1e-6f;
  for (int i = 0; i < frames; ++i) {
    float x[2];
    for (int side = 0; side < 2; ++side) {
      const float in = sides[side][i];
      o.dcOut[side] = in - o.dcIn[side] + o.dcPole * o.dcOut[side];
      o.dcIn[side] = in;
      x[side] = o.dcOut[side];
    }
    // The gain a sample needs falls at once and is held through the next
    // peaks of a steady sound, then recovers slowly; its mean over the
    // look-ahead is what the delayed sample gets, so the gain glides down
    // over that time and is at or below the need when the peak passes.
    const float peak = std::max(std::fabs(x[0]), std::fabs(x[1]));
    const float need = CurveGain(peak);
    if (o.hold > 0)
      --o.hold;
    else if (o.held < 1)
      o.held = o.held >= kRecovered ? 1 : 1 - (1 - o.held) * o.release;
    // A peak about as high as the one that set the gain keeps it: the peaks
    // of a steady wave differ a little from cycle to cycle on the sample grid.
    if (need < 1 && need <= o.held * kHoldTolerance) o.hold = o.holdFrames;
    if (need <= o.held) o.held = need;
    const float old = o.gains[o.at];
    o.reduced += (o.held < 1) - (old < 1);
    o.gains[o.at] = o.held;
    o.gainSum += static_cast<double>(o.held) - old;
    if (o.reduced == 0) o.gainSum = n;  // exactly transparent, no rounding left over
    const float gain = o.reduced == 0 ? 1.0f : static_cast<float>(o.gainSum / n);
    for (int side = 0; side < 2; ++side) {
      const float out = o.delayed[side][o.at];
      o.delayed[side][o.at] = x[side];
      const float y = out * gain;
      sides[side][i] = o.reduced == 0 ? out : std::clamp(y, -kFmLimiterCeiling, kFmLimiterCeiling);
    }
    o.quiet = peak >= kSettledDc ? 0 : std::min(o.quiet + 1, n);
    o.at = o.at + 1 == n ? 0 : o.at + 1;
  }
}

bool SettleFmOutput(FmOutputStage& o) {
  for (int side = 0; side < 2; ++side)
    if (std::fabs(o.dcOut[side]) >= kSettledDc || std::fabs(o.dcIn[side]) >= kSettledDc)
      return false;
  if (o.quiet < o.lookAhead) return false;
  for (int side = 0; side < 2; ++side) {
    o.dcOut[side] = 0;
    o.dcIn[side] = 0;
    std::fill(o.delayed[side], o.delayed[side] + o.lookAhead, 0.0f);
  }
  o.held = 1;
  o.hold = 0;
  o.reduced = 0;
  o.gainSum = o.lookAhead;
  std::fill(o.gains, o.gains + o.lookAhead, 1.0f);
  return true;
}
