// Fingerprints, the fields that sound and the distance by fields, over a
// table of voice pairs; names folded over code page 437.
#include "library/voice_prints.h"

#include <gtest/gtest.h>

#include <string>

#include "core/voice_fields.h"
#include "driver/voices.h"

namespace {

// An audible voice: both operators at full level, vibrato and tremolo off.
VoiceData BaseVoice() {
  // Level counts down from loud: 0 and 20 sound, while 99 is silent, so both operators start out
  // audible and each row can change one thing from here.
  return VoiceWith({{kModFreq, 1},
                    {kCarFreq, 1},
                    {kModLevel, 20},
                    {kCarLevel, 0},
                    {kCarAr, 63},
                    {kModAr, 63},
                    {kGlobalLevel, 7}});
}

struct PairCase {
  const char* what;
  // The distance is expected in both directions, so the order of a and b carries no meaning.
  VoiceData a, b;
  bool sameFingerprint;
  float distance;
};

TEST(VoicePrints, FingerprintAndDistanceOverPairs) {
  const VoiceData base = BaseVoice();
  // Silence is reached through the level alone; the operator's other fields keep their values, so
  // a row can change one and show that it no longer counts.
  const VoiceData silentMod = With(base, kModLevel, 99);
  const VoiceData silentCar = With(base, kCarLevel, 99);
  VoiceData unusedBit = base;
  VoiceByte(unusedBit, 32) ^= 0x80;  // byte 32 holds no field
  // A difference is divided by its field's range: FREQ 1 to 2 gives 1/15, and level 20 against 99
  // gives 79/99. Fields that cannot sound add 0 to the distance yet still change the fingerprint,
  // which ignores only bits outside the fields.
  const PairCase cases[] = {
      {"the same bytes", base, base, true, 0},
      {"a bit no field uses", base, unusedBit, true, 0},
      {"modulator FREQ one step", base, With(base, kModFreq, 2), false, 1.0f / 15},
      {"carrier AR one step", base, With(base, kCarAr, 62), false, 1.0f / 63},
      {"FORM, a choice, by its range", base, With(base, kCarForm, 3), false, 1.0f},
      {"silent modulator: its FREQ", silentMod, With(silentMod, kModFreq, 9), false, 0},
      {"silent modulator: FEEDBACK", silentMod, With(silentMod, kFeedback, 7), false, 0},
      {"silent modulator against loud", silentMod, base, false, 79.0f / 99},
      {"silent carrier: every other field", silentCar,
       With(With(silentCar, kModFreq, 9), kCarAr, 0), false, 0},
      {"DELAY with VIBRATO off", base, With(base, kDelay, 100), false, 0},
      {"DELAY with VIBRATO on", With(base, kVibrato, 1), With(With(base, kVibrato, 1), kDelay, 127),
       false, 1.0f},
      {"TREMOLO with no AMPMOD", base, With(base, kTremolo, 3), false, 0},
      {"AMPMOD with TREMOLO 0", base, With(base, kCarAmpmod, 1), false, 0},
      {"AMPMOD with TREMOLO 3", With(base, kTremolo, 3),
       With(With(base, kTremolo, 3), kCarAmpmod, 1), false, 1.0f},
      {"a stored LEVEL of 127 is silent", silentMod, With(base, kModLevel, 127), false, 0},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FingerprintVoice(c.a) == FingerprintVoice(c.b), c.sameFingerprint);
    // Fractions such as 1/63 have no exact float form, hence the tolerance.
    EXPECT_NEAR(FieldDistance(PlaceVoice(c.a), PlaceVoice(c.b)), c.distance, 1e-5);
    EXPECT_NEAR(FieldDistance(PlaceVoice(c.b), PlaceVoice(c.a)), c.distance, 1e-5);
  }
}

TEST(VoicePrints, FingerprintPrintsAsSixteenHexDigits) {
  // The leading zero byte shows that the text is padded to full width, and the letters are lower
  // case.
  EXPECT_EQ(FormatFingerprint(0x00ab'cdef'0123'4567ull), "00abcdef01234567");
}

TEST(VoicePrints, FoldNameIgnoresCaseOverCodePage437) {
  struct Case {
    std::string a, b;
    bool same;
  };
  // The step between cases is not constant here: 0x81 to 0x9A is +25, 0x87 to 0x80 is -7, so
  // adding a fixed offset cannot fold these letters. The last two rows keep accents distinct.
  const Case cases[] = {
      {"Brass", "BRASS", true},
      {"\x81", "\x9A", true},                  // ü Ü
      {"\x82t\x82", "\x90T\x90", true},        // été ÉTÉ
      {"\x84\x94\x86", "\x8E\x99\x8F", true},  // äöå ÄÖÅ
      {"\x87", "\x80", true},                  // ç Ç
      {"\xA4", "\xA5", true},                  // ñ Ñ
      {"\x81", "u", false},                    // ü is not u
      {"\x83", "\x84", false},                 // â is not ä
  };
  // Only the two folded names are compared with each other, so folding may settle on either case.
  for (const Case& c : cases) EXPECT_EQ(FoldName(c.a) == FoldName(c.b), c.same) << c.a;
}

}  // namespace
