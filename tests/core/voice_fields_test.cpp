#include "core/voice_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Every bit of the 32 bytes belongs to at most one field, and every field's
// range fits its bits.
TEST(VoiceFields, FieldsOwnDisjointBitsWideEnoughForTheirRange) {
  uint8_t owner[kVoiceBytes] = {};
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const VoiceField& f = kVoiceFields[i];
    ASSERT_GE(f.byte, 1);
    ASSERT_LE(f.byte, kVoiceBytes);
    ASSERT_LE(f.shift + f.width, 8) << f.name;
    const uint8_t bits = static_cast<uint8_t>(((1 << f.width) - 1) << f.shift);
    EXPECT_EQ(owner[f.byte - 1] & bits, 0) << "field " << i << " overlaps";
    owner[f.byte - 1] |= bits;
    EXPECT_LT(f.max, 1 << f.width) << i;
    EXPECT_LE(f.min, f.max) << i;
  }
}

// The carrier's field sits one byte above the modulator's, as the editor and
// the engine read them.
TEST(VoiceFields, TheCarriersFieldIsTheModulatorsOneByteUp) {
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const auto id = static_cast<VoiceFieldId>(i);
    const VoiceField& f = kVoiceFields[id];
    const VoiceField& other = kVoiceFields[OtherOperatorField(id)];
    EXPECT_EQ(OtherOperatorField(OtherOperatorField(id)), id);
    if (f.op == FieldOperator::Global) {
      EXPECT_EQ(OtherOperatorField(id), id);
      continue;
    }
    EXPECT_NE(f.op, other.op) << i;
    EXPECT_STREQ(f.name, other.name);
    EXPECT_EQ(f.shift, other.shift);
    EXPECT_EQ(f.width, other.width);
    if (f.op == FieldOperator::Modulator) {
      EXPECT_EQ(other.byte, f.byte + 1) << f.name;
    }
  }
}

struct FieldCase {
  VoiceFieldId id;
  int value;
  int byte;
  uint8_t expected;  // the byte after writing into a byte of all ones but the field
};
const FieldCase kFieldCases[] = {
    {kModFreq, 5, 1, 0xF5},  {kModDetune, 3, 1, 0x3F}, {kModLevel, 99, 3, 0x80 | 99},
    {kCarLevel, 0, 4, 0x80}, {kModForm, 2, 11, 0xBF},  {kCarCoarse, 0, 10, 0xBF},
    {kVibrato, 1, 24, 0xFF}, {kSustain, 0, 24, 0xBF},  {kGlobalLevel, 7, 16, 0xFF},
    {kTremolo, 1, 16, 0xFD}, {kFeedback, 4, 15, 0xE7}, {kDelay, 127, 22, 0xFF},
    {kCarSrr, 9, 21, 0xF9},  {kModD1l, 0, 13, 0x0F},   {kCarRate, 3, 8, 0xFF},
};

TEST(VoiceFields, WritingAFieldKeepsEveryOtherBit) {
  for (const FieldCase& c : kFieldCases) {
    VoiceData v;
    std::memset(v.bytes, 0xFF, sizeof v.bytes);
    WriteVoiceField(v, c.id, c.value);
    EXPECT_EQ(VoiceByte(v, c.byte), c.expected) << kVoiceFields[c.id].name;
    EXPECT_EQ(ReadVoiceField(v, c.id), c.value);
    for (int k = 1; k <= kVoiceBytes; ++k)
      if (k != c.byte) {
        EXPECT_EQ(VoiceByte(v, k), 0xFF);
      }
  }
}

TEST(VoiceFields, ClampKeepsAValueInItsRange) {
  EXPECT_EQ(ClampVoiceField(kModLevel, 127), 99);
  EXPECT_EQ(ClampVoiceField(kModAr, -3), 0);
  EXPECT_EQ(ClampVoiceField(kGlobalLevel, 9), 7);
  EXPECT_EQ(ClampVoiceField(kDelay, 64), 64);
}

// A LEVEL plays as stored within 0..99; of the values its bits hold beyond,
// 127 plays silent and 100 to 126 loudest.
TEST(VoiceFields, AStoredLevelPlaysAsItsRuleSays) {
  struct Case {
    int stored, played;
    bool silent;
  };
  const Case cases[] = {{0, 0, false},   {1, 1, false},   {98, 98, false}, {99, 99, true},
                        {100, 0, false}, {101, 0, false}, {126, 0, false}, {127, 99, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stored " + std::to_string(c.stored));
    EXPECT_EQ(PlayedLevel(c.stored), c.played);
    EXPECT_EQ(LevelIsSilent(c.stored), c.silent);
  }
  for (const VoiceFieldId id : {kModLevel, kCarLevel}) {
    EXPECT_EQ(kVoiceFields[id].min, kLevelLoudest);
    EXPECT_EQ(kVoiceFields[id].max, kLevelSilent);
    EXPECT_EQ(VoiceFieldMask(id), kLevelStoredSilent);
  }
}

// The editor's graph: the left end at row 111 + 3 LO, the right end as its
// table of HI, both over the middle row 135.
TEST(VoiceFields, KeyScaleRiseMatchesTheGraphsRows) {
  for (int lo = 0; lo < 16; ++lo) EXPECT_EQ(135 - KeyScaleLeftRise(lo), 111 + 3 * lo);
  const int rightRow[16] = {135, 129, 132, 135, 138, 141, 144, 147,
                            150, 153, 156, 144, 147, 150, 153, 156};
  for (int hi = 0; hi < 16; ++hi) EXPECT_EQ(135 - KeyScaleRightRise(hi), rightRow[hi]);
}

}  // namespace
