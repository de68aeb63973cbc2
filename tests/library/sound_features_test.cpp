// Sound features: what the engine renders is what they tell apart. A table
// of voice pairs: alike renderings at distance 0, audible changes apart.
#include "library/sound_features.h"

#include <gtest/gtest.h>

#include <string>

#include "core/voice_fields.h"
#include "driver/measure_voice.h"
#include "driver/voices.h"
#include "instrument/fm_engine.h"

namespace {

VoiceData BaseVoice() {
  return VoiceWith({{kModFreq, 1},
                    {kCarFreq, 1},
                    {kModLevel, 30},
                    {kCarLevel, 0},
                    {kCarAr, 60},
                    {kModAr, 60},
                    {kCarD1l, 4},
                    {kCarD1r, 30},
                    {kCarRr, 8},
                    {kGlobalLevel, 7},
                    // No key scaling: LO 8 and HI 0 keep both notes at the LEVEL's loudness.
                    {kModLo, 8},
                    {kCarLo, 8}});
}

struct PairCase {
  const char* what;
  VoiceData a, b;
  bool apart;  // false: distance 0
};

TEST(SoundFeatures, DistanceOverPairs) {
  const VoiceData base = BaseVoice();
  const VoiceData silentMod = With(base, kModLevel, 99);
  VoiceData unusedBit = base;
  VoiceByte(unusedBit, 32) ^= 0x80;
  const PairCase cases[] = {
      {"the same voice", base, base, false},
      {"a bit no field uses", base, unusedBit, false},
      {"a silent modulator's FREQ", silentMod, With(silentMod, kModFreq, 7), false},
      {"carrier LEVEL 12 steps softer: the same sound, quieter", base, With(base, kCarLevel, 12),
       false},
      {"global LEVEL 2 steps softer", base, With(base, kGlobalLevel, 5), false},
      {"modulator LEVEL louder: brighter", base, With(base, kModLevel, 10), true},
      {"carrier FREQ: an octave up", base, With(base, kCarFreq, 2), true},
      {"slow attack", base, With(base, kCarAr, 20), true},
      {"faster release", base, With(base, kCarRr, 15), true},
      {"a silent modulator against a loud one", silentMod, base, true},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SoundFeatures a = MeasureOne(c.a), b = MeasureOne(c.b);
    const float d = FeatureDistance(a.bytes, b.bytes);
    EXPECT_EQ(d, FeatureDistance(b.bytes, a.bytes));
    // The least a distance can be, never more than it is.
    EXPECT_LE(FeatureDistanceLeast(a.bytes, b.bytes), d);
    if (c.apart)
      EXPECT_GT(d, 1.0f);
    else
      EXPECT_EQ(d, 0.0f);
  }
}

// A voice stepped by one field lies nearer to it than a voice that sounds
// otherwise: a slow pad of another wave with a tremolo. The steps include
// those that move the whole spectrum (the carrier's COARSE: two octaves up);
// one that moves only the loudness (the global LEVEL) is the same sound.
TEST(SoundFeatures, AOneStepMutantIsNearerThanAnotherVoice) {
  const VoiceData base = BaseVoice();
  VoiceData other = With(With(base, kCarAr, 25), kModForm, 2);
  other = With(With(With(other, kTremolo, 3), kCarAmpmod, 1), kCarRr, 4);
  const SoundFeatures fb = MeasureOne(base), fo = MeasureOne(other);
  const float toOther = FeatureDistance(fb.bytes, fo.bytes);
  const struct {
    VoiceFieldId field;
    int value;
  } kSteps[] = {
      {kCarCoarse, 1}, {kCarFreq, 2},     {kModFreq, 2},   {kModForm, 1},
      {kCarForm, 1},   {kGlobalLevel, 6}, {kModLevel, 31}, {kFeedback, 1},
      {kCarD1r, 31},   {kCarRr, 9},       {kCarAr, 59},    {kCarLo, 9},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(kVoiceFields[step.field].name + std::string(" ") + std::to_string(step.value));
    const SoundFeatures fm = MeasureOne(With(base, step.field, step.value));
    const float toParent = FeatureDistance(fm.bytes, fb.bytes);
    if (step.field == kGlobalLevel)
      EXPECT_EQ(toParent, 0.0f);
    else
      EXPECT_GT(toParent, 0.0f);
    EXPECT_LT(toParent, FeatureDistance(fm.bytes, fo.bytes));
    EXPECT_LT(toParent, toOther);
  }
}

// The contour is the rendering's level against its peak: a note held at
// full level stays at the top until the note off and falls in its release;
// a slow attack starts far below.
TEST(SoundFeatures, TheContourFollowsTheEnvelope) {
  const VoiceData held = With(With(BaseVoice(), kCarD1r, 0), kModLevel, 99);
  const VoiceData slow = With(held, kCarAr, 30);
  const SoundFeatures h = MeasureOne(held), s = MeasureOne(slow);
  // After the descriptors; 0.5 dB a byte, 120 at the peak. Points 7 and 11
  // are 0.29 s (before the note off at 0.30 s) and 0.49 s.
  auto contour = [](const SoundFeatures& f, int point) {
    return f.bytes[kFeaturesPerNote + kFeatureFrames * (kFeatureBands + 1) + kEnvelopeDescriptors +
                   point];
  };
  EXPECT_GE(contour(h, 7), 114);  // within 3 dB of the peak
  EXPECT_LT(contour(h, 11), contour(h, 7) - 12);
  EXPECT_LT(contour(s, 0), contour(h, 0) - 20);
}

// A low note's own waveform is no change of level: the held carrier of note
// 36 (65 Hz, a period of 15 ms) reads within 1 dB of its peak all through
// the hold, whatever part of its period each point falls on.
TEST(SoundFeatures, ALowNoteHeldReadsAsHeld) {
  const SoundFeatures h = MeasureOne(With(With(BaseVoice(), kCarD1r, 0), kModLevel, 99));
  const int contourAt = kFeatureFrames * (kFeatureBands + 1) + kEnvelopeDescriptors;
  for (int point = 2; point <= 7; ++point) {  // 20 to 290 ms
    SCOPED_TRACE(point);
    EXPECT_GE(h.bytes[contourAt + point], 118);
  }
}

// Where a note's bytes lie: per frame the bands' depths below the frame's
// loudest band, then the frames' loudest levels, then the envelope.
int BandByte(int note, int frame, int band) {
  return note * kFeaturesPerNote + frame * kFeatureBands + band;
}
int LoudestByte(int note, int frame) {
  return note * kFeaturesPerNote + kFeatureFrames * kFeatureBands + frame;
}

// Every level is the voice's own: a carrier alone (modulator silent) puts
// its energy in the band of its frequency, and a copy 9 dB softer (12
// LEVEL steps) or 6 dB softer (the global LEVEL) measures byte for byte as
// the loud one does. The frames' loudest levels are against the voice's
// peak over its three notes: key scaling still shows between them.
TEST(SoundFeatures, LevelsAreTheVoicesOwn) {
  const VoiceData loud = With(BaseVoice(), kModLevel, 99);
  const SoundFeatures a = MeasureOne(loud);
  // Note 36 is 65 Hz: the octave band at 88 Hz, held (frame 2).
  constexpr int kHeld = 2, kBand = 1;
  EXPECT_EQ(a.bytes[BandByte(0, kHeld, kBand)], 0);  // the loudest band
  // 4 octaves above: 20 dB less at least, in 0.25 dB bytes.
  EXPECT_GT(a.bytes[BandByte(0, kHeld, kBand + 4)], 80);
  for (const VoiceData& soft : {With(loud, kCarLevel, 12), With(loud, kGlobalLevel, 5)}) {
    const SoundFeatures b = MeasureOne(soft);
    for (int i = 0; i < kFeatureBytes; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(a.bytes[i], b.bytes[i], 1);
    }
  }
  // Key scaling: the carrier's HI softens note 84 against note 36.
  const SoundFeatures scaled = MeasureOne(With(loud, kCarHi, 15));
  EXPECT_LT(scaled.bytes[LoudestByte(2, kHeld)], a.bytes[LoudestByte(2, kHeld)] - 4);
}

}  // namespace

// What the library stored was measured from the engine's renderings: a
// change to them must raise kFmEngineVersion (and kSoundFeaturesVersion
// for a change to the measurement), so that a scan measures again. This
// checksum of one voice's features goes with the two versions; when it
// fails, raise the version that changed and write the new checksum here.
TEST(SoundFeatures, TheVersionsNameTheRendering) {
  const SoundFeatures f = MeasureOne(With(BaseVoice(), kFeedback, 5));
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t b : f.bytes) hash = (hash ^ b) * 1099511628211ull;
  struct Known {
    int engine, features;
    uint64_t hash;
  };
  constexpr Known kKnown = {3, 4, 5557970842310208285ull};
  EXPECT_EQ(kFmEngineVersion, kKnown.engine);
  EXPECT_EQ(kSoundFeaturesVersion, kKnown.features);
  EXPECT_EQ(hash, kKnown.hash) << "the renderings or the measurement changed: raise the version";
}
