// The keyboard picture: which note each position plays, the bytes of the
// left and right buttons and of a drag, keys shown inverted while they sound
// (from the mouse and from MIDI in) and never the whole picture on hover.
#include "window/keyboard_picture.h"

#include <gtest/gtest.h>

#include "driver/byte_strings.h"
#include "driver/session.h"

namespace {

// Screen positions of keys: octave o's C lies 126 * o to the right of the
// first. A white key's lower part, a black key's middle.
constexpr int kOctave = 126;
constexpr int kWhiteY = 435, kBlackY = 400;
int WhiteX(int octave, int white) {  // white 0..6: C D E F G A B
  return 12 + kOctave * octave + 18 * white;
}

struct NoteCase {
  int x, y, note;
  const char* what;
};

TEST(KeyboardPicture, EachPositionFindsItsKey) {
  const NoteCase cases[] = {
      {6, 440, 36, "the lowest C's left edge"},
      {19, 444, 36, "C's lower right corner"},
      {16, 380, 37, "C#"},
      {27, 424, 37, "C#'s lower right corner"},
      {30, 380, 38, "D's upper part"},
      {24, 425, 38, "D's lower left corner"},
      {20, 435, -1, "the gap between C and D below"},
      {57, 400, -1, "the gap between E and F"},
      {127, 380, 47, "B's upper right corner"},
      {WhiteX(2, 0), kWhiteY, 60, "middle C: the third octave's first key"},
      {WhiteX(2, 0) + 8, kBlackY, 61, "C# above middle C"},
      {WhiteX(3, 6), kWhiteY, 83, "the highest B"},
      {505, 440, 83, "the picture's right edge"},
      {506, 440, -1, "right of the picture"},
      {10, 376, -1, "above the keys"},
      {10, 445, -1, "below the keys"},
      {5, 440, -1, "left of the picture"},
  };
  for (const NoteCase& c : cases)
    EXPECT_EQ(KeyboardPictureNoteAt(c.x, c.y), c.note) << c.what << " at " << c.x << "," << c.y;
}

class KeyboardPlay : public testing::Test {
 protected:
  void SetUp() override {
    s_.Park();
    s_.ClearMidiOut();
  }
  Session s_;
};

TEST_F(KeyboardPlay, TheLeftButtonPlaysTheKeyOnChannelOneUntilReleased) {
  const int x = WhiteX(2, 2), y = kWhiteY;  // E above middle C
  s_.MoveTo(x, y);
  s_.Press(x, y);
  s_.WaitIdle();
  EXPECT_EQ(Hex(s_.MidiOut()), Hex({0x90, 64, 100}));
  EXPECT_EQ(s_.Pixel(x, y), 0) << "a white key shown pressed is inverted";
  s_.Release(x, y);
  s_.WaitIdle();
  EXPECT_EQ(Hex(s_.MidiOut()), Hex({0x90, 64, 100, 0x80, 64, 0}));
  EXPECT_EQ(s_.Pixel(x, y), 15);
}

TEST_F(KeyboardPlay, TheRightButtonPlaysThroughTheSplit) {
  struct Case {
    int x, y, note;
    uint8_t status;  // the split's: channel 2 below 60, channel 3 from 60
  };
  const Case cases[] = {{WhiteX(1, 6), kWhiteY, 59, 0x91}, {WhiteX(2, 0), kWhiteY, 60, 0x92}};
  for (const Case& c : cases) {
    s_.ClearMidiOut();
    s_.MoveTo(c.x, c.y);
    s_.Press(c.x, c.y, 2);
    s_.WaitIdle();
    EXPECT_TRUE(KeyShownPressed(c.note)) << c.note;
    s_.Release(c.x, c.y);
    s_.WaitIdle();
    const auto n = static_cast<uint8_t>(c.note);
    EXPECT_EQ(Hex(s_.MidiOut()), Hex({0xFE, c.status, n, 100, 0xFE, c.status, n, 0})) << c.note;
    EXPECT_FALSE(KeyShownPressed(c.note)) << c.note;
  }
}

TEST_F(KeyboardPlay, ADragPlaysEachKeyInTurnAndAGapKeepsTheKeyThatSounds) {
  const int y = kWhiteY;
  s_.MoveTo(WhiteX(0, 0), y);
  // Each state with the button held is a step of the drag.
  s_.Press(WhiteX(0, 0), y);
  s_.Press(WhiteX(0, 0) + 9, y);  // the gap between C and D
  s_.Press(WhiteX(0, 1), y);
  s_.Press(WhiteX(0, 1) + 4, kBlackY);  // D#
  s_.WaitIdle();
  EXPECT_TRUE(KeyShownPressed(39));
  EXPECT_FALSE(KeyShownPressed(36));
  EXPECT_FALSE(KeyShownPressed(38));
  s_.Release(WhiteX(0, 1) + 4, kBlackY);
  s_.WaitIdle();
  EXPECT_EQ(Hex(s_.MidiOut()), Hex({0x90, 36, 100, 0x80, 36, 0, 0x90, 38, 100, 0x80, 38, 0, 0x90,
                                    39, 100, 0x80, 39, 0}));
}

TEST_F(KeyboardPlay, NotesFromMidiInShowTheirKeysInvertedRunningStatusIncluded) {
  const int x = WhiteX(1, 0) + 6, y = kBlackY;  // C# 49: a black key turns white
  ASSERT_EQ(s_.Pixel(x, y), 0);
  s_.MidiIn({0x95, 49, 90, 72, 80});
  s_.WaitIdle();
  EXPECT_EQ(s_.Pixel(x, y), 15);
  EXPECT_TRUE(KeyShownPressed(72));
  s_.MidiIn({49, 0});  // running status: a note-on at velocity 0
  s_.WaitIdle();
  EXPECT_EQ(s_.Pixel(x, y), 0);
  EXPECT_TRUE(KeyShownPressed(72));
  s_.MidiIn({0xB5, 0x7B, 0});  // all notes off on that channel
  s_.WaitIdle();
  EXPECT_FALSE(KeyShownPressed(72));
}

TEST_F(KeyboardPlay, HoverLeavesThePictureAsItIs) {
  s_.MoveTo(WhiteX(1, 3), kWhiteY);
  s_.WaitIdle();
  EXPECT_EQ(s_.Pixel(WhiteX(1, 3), kWhiteY), 15);
  EXPECT_EQ(s_.Pixel(WhiteX(1, 3) + 6, kBlackY), 0) << "F# stays black";
  EXPECT_EQ(s_.Pixel(300, 440), 15);
  EXPECT_TRUE(s_.MidiOut().empty());
}

}  // namespace
