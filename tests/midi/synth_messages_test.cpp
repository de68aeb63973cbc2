/*
 * Passes complete MIDI messages to ReadSynthMessage and checks the kind first, then the values
 * that belong to that kind.
 */
#include "midi/synth_messages.h"

#include <gtest/gtest.h>

#include <vector>

// What each whole message asks of the synthesizer: a table of messages and
// the kind and values they are read as.
TEST(SynthMessages, EachMessageIsReadAsWhatItAsks) {
  struct Case {
    std::vector<uint8_t> message;
    SynthMessageKind kind;
    // Channels count from 0, as in the low four bits of the status byte: 0x83 is channel 3.
    uint8_t channel, first;  // first: the note, program or controller number
    int value;               // velocity, controller value or bend
  };
  // A bend's low seven bits come first: 0x00, 0x40 is 0x40 * 128 = 8192, and 0x01, 0x00 is 1.
  // Controllers 0x78 and 0x7B read as all notes off, not as controllers.
  const Case cases[] = {
      {{0x90, 60, 100}, SynthMessageKind::kNote, 0, 60, 100},
      {{0x83, 61, 40}, SynthMessageKind::kNote, 3, 61, 40},
      {{0xC1, 102}, SynthMessageKind::kProgram, 1, 102, 0},
      {{0xB0, 0x7B, 0}, SynthMessageKind::kAllNotesOff, 0, 0, 0},
      {{0xB2, 0x78, 0}, SynthMessageKind::kAllNotesOff, 2, 0, 0},
      {{0xB0, 64, 127}, SynthMessageKind::kController, 0, 64, 127},
      {{0xBF, 10, 0}, SynthMessageKind::kController, 15, 10, 0},
      {{0xE0, 0x00, 0x40}, SynthMessageKind::kPitchBend, 0, 0, 8192},
      {{0xE5, 0x7F, 0x7F}, SynthMessageKind::kPitchBend, 5, 0, 16383},
      {{0xE0, 0x01, 0x00}, SynthMessageKind::kPitchBend, 0, 0, 1},
      {{0xA0, 60, 10}, SynthMessageKind::kIgnored, 0, 0, 0},  // aftertouch
      {{0xE0, 0x00}, SynthMessageKind::kIgnored, 0, 0, 0},    // cut short
      {{0xF0, 0x7E, 0xF7}, SynthMessageKind::kIgnored, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const SynthMessage m = ReadSynthMessage(c.message.data(), static_cast<int>(c.message.size()));
    SCOPED_TRACE(testing::PrintToString(c.message));
    // A wrong kind stops the test here, since the checks below depend on it.
    ASSERT_EQ(m.kind, c.kind);
    // For an ignored message the channel is compared with itself, so it may hold anything.
    EXPECT_EQ(m.channel, c.kind == SynthMessageKind::kIgnored ? m.channel : c.channel);
    switch (c.kind) {
      case SynthMessageKind::kNote:
        EXPECT_EQ(m.note, c.first);
        EXPECT_EQ(m.velocity, c.value);
        // A note sounds only with status 0x9 and a velocity above 0; 0x83 with velocity 40 is
        // still a note off.
        EXPECT_EQ(m.on, c.message[0] >> 4 == 0x9 && c.value != 0);
        break;
      case SynthMessageKind::kProgram:
        EXPECT_EQ(m.program, c.first);
        break;
      case SynthMessageKind::kController:
        EXPECT_EQ(m.controller, c.first);
        EXPECT_EQ(m.value, c.value);
        break;
      case SynthMessageKind::kPitchBend:
        EXPECT_EQ(m.bend, c.value);
        break;
      default:
        break;
    }
  }
}
