#include "editor/parameter_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "core/voice_bank.h"
#include "driver/session.h"
#include "editor/editor_screen.h"
#include "editor/screen_probe.h"
#include "platform/surface.h"

namespace {

class ParameterMapTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
};

struct StepCase {
  ZoneCode code;
  int byte;
  uint8_t before, after;
  const char* shown;  // text at the value position, offset by dx
  int dx;
};

TEST_F(ParameterMapTest, StepsWrapAtBothEndsAndKeepTheOtherBits) {
  const StepCase cases[] = {
      {1, 1, 0xAF, 0xA0, "00", 0},     // FREQ up from 15
      {2, 1, 0x50, 0x5F, "15", 0},     // FREQ down from 0
      {5, 1, 0xF3, 0x03, "00", 0},     // DETUNE up from 15
      {6, 1, 0x0C, 0xFC, "15", 0},     // DETUNE down from 0
      {3, 11, 0xC5, 0x05, "00", 0},    // FORM up from 3
      {4, 11, 0x2A, 0xEA, "03", 0},    // FORM down from 0
      {9, 5, 0x74, 0x73, "03", 0},     // LO: the upper arrow lowers
      {10, 5, 0x74, 0x75, "05", 0},    // LO: the lower arrow raises
      {9, 5, 0x30, 0x3F, "15", 0},     // LO down from 0
      {11, 5, 0x02, 0xF2, "15", 0},    // HI: the upper arrow lowers, from 0
      {12, 5, 0xF2, 0x02, "00", 0},    // HI up from 15
      {25, 6, 0x74, 0x73, "03", 0},    // carrier LO
      {28, 6, 0xF0, 0x00, "00", 0},    // carrier HI
      {13, 7, 0xFF, 0x3F, "00", 0},    // RATE up from 3
      {14, 7, 0x15, 0xD5, "03", 0},    // RATE down from 0
      {43, 7, 0xBF, 0x80, "00", 0},    // AR up from 63
      {44, 7, 0x40, 0x7F, "63", 0},    // AR down from 0
      {47, 9, 0xFF, 0xC0, "00", 0},    // D1R up from 63, switches kept
      {62, 12, 0xC0, 0xFF, "63", 0},   // carrier D2R down from 0
      {45, 13, 0xF9, 0x09, "00", 0},   // D1L up from 15
      {52, 13, 0x90, 0x9F, "15", 0},   // RR down from 0
      {53, 20, 0xAF, 0xA0, "00", 0},   // SRR up from 15, high bits kept
      {66, 21, 0x50, 0x5F, "15", 0},   // carrier SRR down from 0
      {33, 22, 0xFF, 0x80, "000", 0},  // DELAY up from 127
      {34, 22, 0x80, 0xFF, "127", 0},  // DELAY down from 0
      {35, 16, 0x7B, 0x0B, "00", 0},   // global LEVEL up from 7
      {36, 16, 0x8B, 0xFB, "07", 0},   // global LEVEL down from 0
      {38, 16, 0xAB, 0xA8, "00", 0},   // TREMOLO LEVEL up from 3
      {39, 16, 0xA8, 0xAB, "03", 0},   // TREMOLO LEVEL down from 0
      {41, 15, 0xFF, 0xC7, "00", 0},   // FEEDBACK up from 7
      {42, 15, 0xC7, 0xFF, "07", 0},   // FEEDBACK down from 0
      {7, 9, 0x95, 0xD5, "ON", 3},     // COARSE switch on
      {7, 9, 0xD5, 0x95, "OFF", 0},    // and off again
      {8, 9, 0x00, 0x80, "ON", 3},     // AMPMOD
      {23, 10, 0x40, 0x00, "OFF", 0},  // carrier COARSE
      {24, 10, 0x3F, 0xBF, "ON", 3},   // carrier AMPMOD
      {37, 24, 0x3F, 0xBF, "ON", 3},   // VIBRATO
      {40, 24, 0xFF, 0xBF, "OFF", 0},  // SUSTAIN
      {15, 3, 0x80, 0xE3, "00 ", 0},   // LEVEL upper arrow: stored 0 -> 99, bit 7 kept
      {16, 3, 0x63, 0x00, "99 ", 0},   // LEVEL lower arrow: stored 99 -> 0
      {16, 3, 0x62, 0x63, "00 ", 0},   // stored 98 -> 99
      {15, 3, 0x63, 0x62, "01 ", 0},   // stored 99 -> 98
      {31, 4, 0x00, 0x63, "00 ", 0},   // carrier LEVEL
      {32, 4, 0xE3, 0x80, "99 ", 0},
  };
  for (const StepCase& c : cases) {
    ResetAllState();
    for (int k = 1; k <= kVoiceBytes; ++k) VoiceByte(EditBuffer(), k) = static_cast<uint8_t>(k * 7);
    VoiceByte(EditBuffer(), c.byte) = c.before;
    const VoiceData was = EditBuffer();
    const ParameterRow& row = kParameterMap[c.code - 1];
    OutTextXY(row.x, row.y, "888");  // stale ink the step must clear
    ApplyParameterCode(c.code, false);
    SCOPED_TRACE("code " + std::to_string(c.code));
    EXPECT_EQ(VoiceByte(EditBuffer(), c.byte), c.after);
    for (int k = 1; k <= kVoiceBytes; ++k)
      if (k != c.byte) {
        EXPECT_EQ(VoiceByte(EditBuffer(), k), VoiceByte(was, k)) << "byte " << k;
      }
    const int cells = static_cast<int>(std::strlen(c.shown));
    EXPECT_EQ(ReadTextAt(row.x + c.dx, row.y, cells), c.shown);
    if (c.dx) {
      EXPECT_EQ(CountWhite(row.x, row.y, row.x + c.dx - 1, row.y + 8), 0);
    }
  }
}

TEST_F(ParameterMapTest, EachStyleClearsItsRectangle) {
  const struct {
    ZoneCode code;
    int width;  // the cleared rectangle is (x, y)-(x + width, y + 8)
  } cases[] = {{1, 16}, {35, 16}, {15, 24}, {7, 24}, {33, 24}};
  for (const auto& c : cases) {
    ResetAllState();
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) PutPixel(x, y, kWhite);
    const ParameterRow& row = kParameterMap[c.code - 1];
    ApplyParameterCode(c.code, true);
    SCOPED_TRACE("code " + std::to_string(c.code));
    EXPECT_EQ(GetPixel(row.x, row.y + 8), kBlack);
    EXPECT_EQ(GetPixel(row.x + c.width, row.y + 8), kBlack);
    EXPECT_EQ(GetPixel(row.x + c.width + 1, row.y + 8), kWhite);
    EXPECT_EQ(GetPixel(row.x - 1, row.y), kWhite);
    EXPECT_EQ(GetPixel(row.x, row.y - 1), kWhite);
    EXPECT_EQ(GetPixel(row.x, row.y + 9), kWhite);
  }
}

struct OpenLevelCase {
  uint8_t stored, opened;
  const char* shown;
};

TEST_F(ParameterMapTest, FirstDrawBringsLevelsIntoRange) {
  const OpenLevelCase cases[] = {
      {0, 0, "99 "},       {99, 99, "00 "}, {0xB2, 0xB2, "49 "},  // 50 with bit 7
      {100, 0, "99 "},     {126, 0, "99 "}, {127, 99, "00 "},
      {0xE4, 0x80, "99 "},  // level 100 with bit 7: bit 7 stays
      {0xFF, 0xE3, "00 "},
  };
  for (const OpenLevelCase& c : cases) {
    for (const int byte : {3, 4}) {
      ResetAllState();
      VoiceByte(EditBuffer(), byte) = c.stored;
      DrawParametersAndGraphs();
      SCOPED_TRACE("byte " + std::to_string(byte) + " stored " + std::to_string(c.stored));
      EXPECT_EQ(VoiceByte(EditBuffer(), byte), c.opened);
      EXPECT_EQ(ReadTextAt(272, byte == 3 ? 132 : 322, 3), c.shown);
    }
  }
}

TEST_F(ParameterMapTest, StoredHundredShowsMinusOneUntilTheLowerArrowDraws) {
  VoiceByte(EditBuffer(), 3) = 100;
  ApplyParameterCode(15, true);  // the upper arrow's draw lowers: 100 stays
  EXPECT_EQ(VoiceByte(EditBuffer(), 3), 100);
  EXPECT_EQ(ReadTextAt(272, 132, 3), "-1 ");
  ApplyParameterCode(16, true);
  EXPECT_EQ(VoiceByte(EditBuffer(), 3), 0);
  EXPECT_EQ(ReadTextAt(272, 132, 3), "99 ");
}

TEST_F(ParameterMapTest, DelayShowsThreeDigits) {
  const struct {
    uint8_t value;
    const char* shown;
  } cases[] = {{0, "000"},  {5, "005"},  {9, "009"},   {10, "010"},
               {42, "042"}, {99, "099"}, {100, "100"}, {127, "127"}};
  for (const auto& c : cases) {
    ResetAllState();
    VoiceByte(EditBuffer(), 22) = static_cast<uint8_t>(0x80 | c.value);
    ApplyParameterCode(33, true);
    EXPECT_EQ(ReadTextAt(9, 427, 3), c.shown) << int{c.value};
    EXPECT_EQ(VoiceByte(EditBuffer(), 22), 0x80 | c.value);
  }
}

struct ShownValue {
  int x, y;
  const char* text;
};

// One voice with a distinct value in every field, read back at the places
// the editor prints them.
TEST_F(ParameterMapTest, FirstDrawPrintsEveryParameterInPlace) {
  const uint8_t voice[kVoiceBytes] = {0x3A, 0x5C, 0x14, 0x63, 0x94, 0x2E, 0x85, 0x7F,
                                      0x4A, 0x83, 0x61, 0xC7, 0xB6, 0x1F, 0xEB, 0xEE,
                                      0x11, 0x22, 0x33, 0x9D, 0x44, 0x85, 0x55, 0x95,
                                      0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD};
  std::memcpy(EditBuffer().bytes, voice, sizeof voice);
  DrawParametersAndGraphs();
  const ShownValue shown[] = {
      {13, 48, "10"},   {158, 48, "01"},  {208, 48, "03"},   {272, 67, "ON"},  {269, 28, "OFF"},
      {13, 132, "04"},  {158, 132, "09"}, {208, 132, "02"},  {272, 132, "79"}, {13, 238, "12"},
      {158, 238, "03"}, {208, 238, "05"}, {269, 257, "OFF"}, {272, 218, "ON"}, {13, 322, "14"},
      {158, 322, "02"}, {208, 322, "01"}, {272, 322, "00"},  {9, 427, "005"},  {60, 427, "06"},
      {117, 407, "ON"}, {174, 427, "02"}, {227, 407, "OFF"}, {286, 427, "05"}, {348, 132, "05"},
      {398, 132, "11"}, {448, 132, "10"}, {498, 132, "33"},  {548, 132, "06"}, {598, 132, "13"},
      {348, 322, "63"}, {398, 322, "01"}, {448, 322, "03"},  {498, 322, "07"}, {548, 322, "15"},
      {598, 322, "04"},
  };
  for (const ShownValue& v : shown)
    EXPECT_EQ(ReadTextAt(v.x, v.y, static_cast<int>(std::strlen(v.text))), v.text)
        << "at (" << v.x << ", " << v.y << ")";
  EXPECT_EQ(std::memcmp(EditBuffer().bytes, voice, sizeof voice), 0);
}

struct UncoveredBits {
  int byte;
  uint8_t mask;
};

TEST_F(ParameterMapTest, BitsNoParameterCoversNeverChange) {
  const UncoveredBits uncovered[] = {
      {3, 0x80},  {4, 0x80},  {15, 0xC7}, {16, 0x8C}, {17, 0xFF}, {18, 0xFF}, {19, 0xFF},
      {20, 0xF0}, {21, 0xF0}, {22, 0x80}, {23, 0xFF}, {24, 0x3F}, {25, 0xFF}, {26, 0xFF},
      {27, 0xFF}, {28, 0xFF}, {29, 0xFF}, {30, 0xFF}, {31, 0xFF}, {32, 0xFF},
  };
  std::mt19937 random(5);
  for (int k = 1; k <= kVoiceBytes; ++k)
    VoiceByte(EditBuffer(), k) = static_cast<uint8_t>(random());
  const VoiceData was = EditBuffer();
  DrawParametersAndGraphs();
  for (int round = 0; round < 200; ++round)
    ApplyParameterCode(static_cast<ZoneCode>(1 + random() % kParameterCodes), false);
  for (const UncoveredBits& u : uncovered)
    EXPECT_EQ(VoiceByte(EditBuffer(), u.byte) & u.mask, VoiceByte(was, u.byte) & u.mask)
        << "byte " << u.byte;
}

TEST_F(ParameterMapTest, CodesBeyondTheParametersChangeNothing) {
  for (int k = 1; k <= kVoiceBytes; ++k) VoiceByte(EditBuffer(), k) = static_cast<uint8_t>(k * 13);
  const VoiceData was = EditBuffer();
  const uint32_t generation = SurfaceGeneration();
  for (const ZoneCode code : {0, 67, 68, 69, 70, 255}) {
    ApplyParameterCode(code, false);
    ApplyParameterCode(code, true);
  }
  EXPECT_EQ(std::memcmp(EditBuffer().bytes, was.bytes, kVoiceBytes), 0);
  EXPECT_EQ(SurfaceGeneration(), generation);
}

}  // namespace
