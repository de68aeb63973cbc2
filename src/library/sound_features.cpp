#include "library/sound_features.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "instrument/fm_engine.h"

namespace {

// High enough that a carrier moved two octaves up by COARSE stays below
// the top band instead of folding back or being filtered away.
constexpr int kSampleRate = 32000;
// Two octaves apart, around the key-scaling pivot: a ratio's step and the
// key scaling move them differently.
constexpr int kNotes[kFeatureNotes] = {36, 60, 84};
constexpr double kHoldSeconds = 0.30;
constexpr double kRenderSeconds = 0.50;
constexpr int kRenderFrames = static_cast<int>(kRenderSeconds * kSampleRate);
constexpr int kHoldFrames = static_cast<int>(kHoldSeconds * kSampleRate);
// The frames: onset, early decay, the rest of the hold, the release.
constexpr double kFrameStarts[kFeatureFrames + 1] = {0, 0.02, 0.08, kHoldSeconds, kRenderSeconds};
// Octave bands from 44 Hz up, each two second-order band-pass filters
// in a row (the lowest band also takes what lies below it).
constexpr double kLowestCenter = 44;
constexpr double kBandsPerOctave = 1;
// Only silence itself: every level is read against the voice's own peak,
// so that a quieter copy measures as its original does.
constexpr double kFloorDb = -200;
// The frames' loudest levels against the voice's peak over all its notes,
// down to this far below it.
constexpr double kLevelRangeDb = 100;
// Bands this far below the frame's loudest one are as good as silent: the
// ear does not hear them under it, and a little change moves them a lot.
constexpr double kMaskedBelowDb = 60;
constexpr double kStepsPerDb = 2;
constexpr double kShapeStepsPerDb = 4;              // the bands below the frame's loudest
constexpr int kEnvelopeWindow = kSampleRate / 400;  // 2.5 ms of RMS
constexpr double kAttackWithinDb = 3;
constexpr double kAttackStepsPerOctave = 24;  // log2 of milliseconds
constexpr double kWobbleFromSeconds = 0.08;   // tremolo measured over the hold after it
constexpr int kWobbleSmoothWindows = 20;      // 50 ms
constexpr double kWobbleStepsPerDb = 20;
// The contour: the level against the note's peak at these times, a fall of
// more than 60 dB taken as 60 dB.
constexpr double kContourSeconds[kContourPoints] = {0.005, 0.01, 0.02, 0.04, 0.08, 0.15,
                                                    0.22,  0.29, 0.32, 0.36, 0.42, 0.49};
constexpr double kContourRangeDb = 60;

// The distance's parts, per note. The weights make the few bytes of levels,
// attack, tremolo and contour count against the many of the band shapes;
// each part levels off at its ceiling. Tuned on corpora and mutants drawn
// from other seeds than the library benchmark's figures.
constexpr float kShiftCostPerBand = 150;
constexpr float kShapeCeiling = 300;
constexpr float kLevelWeight = 1, kDescriptorWeight = 3, kContourWeight = 3;
constexpr float kLevelsCeiling = 200, kContourCeiling = 200;
constexpr int kLevelsAt = kFeatureFrames * kFeatureBands;
constexpr int kDescriptorsAt = kLevelsAt + kFeatureFrames;
constexpr int kContourAt = kDescriptorsAt + kEnvelopeDescriptors;

struct Biquad {
  double b0, b2, a1, a2;  // b1 is 0 for a band-pass
};

Biquad DesignBandPass(double center) {
  const double w0 = 2 * std::numbers::pi * center / kSampleRate;
  const double octaves = 1 / kBandsPerOctave;
  const double alpha = std::sin(w0) * std::sinh(std::log(2.0) / 2 * octaves * w0 / std::sin(w0));
  const double a0 = 1 + alpha;
  return {alpha / a0, -alpha / a0, -2 * std::cos(w0) / a0, (1 - alpha) / a0};
}

uint8_t ToByte(double value) {
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

double PowerDb(double meanSquare) {
  return meanSquare > 0 ? std::max(kFloorDb, 10 * std::log10(meanSquare)) : kFloorDb;
}

}  // namespace

struct FeatureRenderer {
  FmEngineHandle engine = MakeFmEngine();
  std::vector<float> stereo = std::vector<float>(2 * kRenderFrames);
  std::vector<float> mono = std::vector<float>(kRenderFrames);
  std::vector<double> envelopeDb;
  std::vector<double> envelopePower;  // summed squares up to each sample
  Biquad bands[kFeatureBands];
};

FeatureRenderer* MakeFeatureRenderer() {
  auto* r = new FeatureRenderer;
  for (int b = 0; b < kFeatureBands; ++b)
    r->bands[b] = DesignBandPass(kLowestCenter * std::exp2(b / kBandsPerOctave));
  return r;
}

void FreeFeatureRenderer(FeatureRenderer* renderer) {
  delete renderer;
}

namespace {

// The voice alone on a restarted engine: the note held, then released.
void RenderNote(FeatureRenderer& r, const VoiceData& voice, int note) {
  FmEngine& engine = *r.engine;
  FmStart(engine, kSampleRate);
  FmPost(engine, MakeFmStoreVoice(0, voice.bytes));
  FmPost(engine, MakeFmNoteOn(0, note, kFmRenderVelocity));
  FmRender(engine, r.stereo.data(), kHoldFrames);
  FmPost(engine, MakeFmNoteOff(0, note));
  FmRender(engine, r.stereo.data() + 2 * kHoldFrames, kRenderFrames - kHoldFrames);
  for (int i = 0; i < kRenderFrames; ++i) r.mono[i] = r.stereo[2 * i];
}

// Writes the shapes; each frame's loudest level (dB) into loudest. The
// bands run side by side, sample by sample: each band's filters are a chain
// of sums that waits on itself, and nine such chains keep the processor
// busy where one leaves it waiting. Each band computes as it would alone.
void MeasureBands(FeatureRenderer& r, uint8_t* out, double loudest[kFeatureFrames]) {
  double db[kFeatureFrames][kFeatureBands];
  double x1 = 0, x2 = 0;
  double y1[kFeatureBands] = {}, y2[kFeatureBands] = {}, z1[kFeatureBands] = {},
         z2[kFeatureBands] = {}, sum[kFeatureBands] = {};
  int frame = 0, start = 0, end = static_cast<int>(kFrameStarts[1] * kSampleRate);
  for (int i = 0; i < kRenderFrames; ++i) {
    const double x = r.mono[i];
    for (int b = 0; b < kFeatureBands; ++b) {
      const Biquad& q = r.bands[b];
      const double y = q.b0 * x + q.b2 * x2 - q.a1 * y1[b] - q.a2 * y2[b];
      const double z = q.b0 * y + q.b2 * y2[b] - q.a1 * z1[b] - q.a2 * z2[b];
      y2[b] = y1[b], y1[b] = y;
      z2[b] = z1[b], z1[b] = z;
      sum[b] += z * z;
    }
    x2 = x1, x1 = x;
    if (i + 1 == end) {
      for (int b = 0; b < kFeatureBands; ++b) {
        db[frame][b] = PowerDb(sum[b] / (end - start));
        sum[b] = 0;
      }
      start = end;
      if (++frame < kFeatureFrames) end = static_cast<int>(kFrameStarts[frame + 1] * kSampleRate);
    }
  }
  for (int f = 0; f < kFeatureFrames; ++f) {
    const double max = *std::max_element(db[f], db[f] + kFeatureBands);
    for (int b = 0; b < kFeatureBands; ++b) {
      const double below = std::min(max - db[f][b], kMaskedBelowDb);
      out[f * kFeatureBands + b] = ToByte(below * kShapeStepsPerDb);
    }
    loudest[f] = max;
  }
}

// The level over time: the mean power over two periods of the note (at
// least 2.5 ms) around every 2.5 ms, so that a low note's own waveform does
// not ripple through it and a change of wave or brightness leaves it be.
void MeasureEnvelope(FeatureRenderer& r, uint8_t* out, int note) {
  const double period = 1 / (440 * std::exp2((note - 69) / 12.0));
  const int half = std::max(kEnvelopeWindow / 2, static_cast<int>(period * kSampleRate));
  r.envelopeDb.clear();
  std::vector<double>& power = r.envelopePower;
  power.assign(kRenderFrames + 1, 0);
  for (int i = 0; i < kRenderFrames; ++i)
    power[i + 1] = power[i] + static_cast<double>(r.mono[i]) * r.mono[i];
  for (int at = 0; at + kEnvelopeWindow <= kRenderFrames; at += kEnvelopeWindow) {
    const int mid = at + kEnvelopeWindow / 2;
    const int from = std::max(0, mid - half), to = std::min(kRenderFrames, mid + half);
    r.envelopeDb.push_back(PowerDb((power[to] - power[from]) / (to - from)));
  }
  const std::vector<double>& e = r.envelopeDb;
  const int holdWindows = kHoldFrames / kEnvelopeWindow;
  const double peak = *std::max_element(e.begin(), e.begin() + holdWindows);
  int attack = 0;
  while (attack < holdWindows && e[attack] < peak - kAttackWithinDb) ++attack;
  const double attackMs = 1000.0 * attack * kEnvelopeWindow / kSampleRate;
  double wobble = 0;
  int wobbleCount = 0;
  const int from = static_cast<int>(kWobbleFromSeconds * kSampleRate) / kEnvelopeWindow;
  for (int w = from + kWobbleSmoothWindows / 2; w + kWobbleSmoothWindows / 2 < holdWindows; ++w) {
    double mean = 0;
    for (int k = w - kWobbleSmoothWindows / 2; k < w + kWobbleSmoothWindows / 2; ++k) mean += e[k];
    wobble += std::abs(e[w] - mean / kWobbleSmoothWindows);
    ++wobbleCount;
  }
  out[0] = ToByte(std::log2(attackMs + 1) * kAttackStepsPerOctave);
  out[1] = ToByte(wobbleCount ? wobble / wobbleCount * kWobbleStepsPerDb : 0);
  for (int k = 0; k < kContourPoints; ++k) {
    const size_t w = static_cast<size_t>(kContourSeconds[k] * kSampleRate) / kEnvelopeWindow;
    const double below = std::min(peak - e[std::min(w, e.size() - 1)], kContourRangeDb);
    out[kEnvelopeDescriptors + k] = ToByte((kContourRangeDb - below) * kStepsPerDb);
  }
}

}  // namespace

void MeasureVoice(FeatureRenderer& renderer, const VoiceData& voice, SoundFeatures& features) {
  double loudest[kFeatureNotes][kFeatureFrames];
  for (int n = 0; n < kFeatureNotes; ++n) {
    uint8_t* out = features.bytes + n * kFeaturesPerNote;
    RenderNote(renderer, voice, kNotes[n]);
    MeasureBands(renderer, out, loudest[n]);
    MeasureEnvelope(renderer, out + kDescriptorsAt, kNotes[n]);
  }
  const double peak =
      *std::max_element(&loudest[0][0], &loudest[0][0] + std::size(loudest) * kFeatureFrames);
  for (int n = 0; n < kFeatureNotes; ++n)
    for (int f = 0; f < kFeatureFrames; ++f)
      features.bytes[n * kFeaturesPerNote + kLevelsAt + f] =
          ToByte((kLevelRangeDb - std::min(peak - loudest[n][f], kLevelRangeDb)) * kStepsPerDb);
}

namespace {

// Rises as x does and never reaches ceiling.
float LevelOff(float x, float ceiling) {
  return x * ceiling / (x + ceiling);
}

// The band shapes of one note, b's bands shifted by Shift: the differences
// over the bands both have, scaled up to all bands, and the shift's cost.
// The shift a template's argument, so that each loop has a fixed length.
template <int Shift>
float ShapeDistance(const uint8_t* a, const uint8_t* b) {
  constexpr int kFrom = Shift < 0 ? -Shift : 0,
                kTo = Shift > 0 ? kFeatureBands - Shift : kFeatureBands;
  int sum = 0;
  for (int f = 0; f < kFeatureFrames; ++f)
    for (int k = kFrom; k < kTo; ++k)
      sum += std::abs(a[f * kFeatureBands + k] - b[f * kFeatureBands + k + Shift]);
  constexpr float kScale = static_cast<float>(kFeatureBands) / (kTo - kFrom);
  return static_cast<float>(sum) * kScale + kShiftCostPerBand * (Shift < 0 ? -Shift : Shift);
}

int SumDifferences(const uint8_t* a, const uint8_t* b, int count) {
  int sum = 0;
  for (int i = 0; i < count; ++i) sum += std::abs(a[i] - b[i]);
  return sum;
}

// One note's levels, attack and tremolo, and contour, each levelled off.
float LevelsAndContour(const uint8_t* na, const uint8_t* nb) {
  const float levels =
      kLevelWeight *
          static_cast<float>(SumDifferences(na + kLevelsAt, nb + kLevelsAt, kFeatureFrames)) +
      kDescriptorWeight * static_cast<float>(SumDifferences(
                              na + kDescriptorsAt, nb + kDescriptorsAt, kEnvelopeDescriptors));
  const float contour = kContourWeight * static_cast<float>(SumDifferences(
                                             na + kContourAt, nb + kContourAt, kContourPoints));
  return LevelOff(levels, kLevelsCeiling) + LevelOff(contour, kContourCeiling);
}

}  // namespace

float FeatureDistance(const uint8_t a[kFeatureBytes], const uint8_t b[kFeatureBytes]) {
  float sum = 0;
  for (int n = 0; n < kFeatureNotes; ++n) {
    const uint8_t* na = a + n * kFeaturesPerNote;
    const uint8_t* nb = b + n * kFeaturesPerNote;
    // A shift costs at least its own price: no need to try it when that is
    // more than the shape's distance so far.
    float shape = ShapeDistance<0>(na, nb);
    if (kShiftCostPerBand < shape)
      shape = std::min({shape, ShapeDistance<1>(na, nb), ShapeDistance<-1>(na, nb)});
    if (2 * kShiftCostPerBand < shape)
      shape = std::min({shape, ShapeDistance<2>(na, nb), ShapeDistance<-2>(na, nb)});
    sum += LevelOff(shape, kShapeCeiling) + LevelsAndContour(na, nb);
  }
  return sum;
}

float FeatureDistanceLeast(const uint8_t a[kFeatureBytes], const uint8_t b[kFeatureBytes]) {
  // The shapes unshifted, or a shift's own cost when less, with the levels
  // and the contour: no shifted comparison.
  float least = 0;
  for (int n = 0; n < kFeatureNotes; ++n) {
    const uint8_t* na = a + n * kFeaturesPerNote;
    const uint8_t* nb = b + n * kFeaturesPerNote;
    least += LevelOff(std::min(ShapeDistance<0>(na, nb), kShiftCostPerBand), kShapeCeiling) +
             LevelsAndContour(na, nb);
  }
  return least;
}
