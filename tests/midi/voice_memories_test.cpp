// The one translation between programs and voice memories, and the audition's
// bytes built from the memory it plays.
#include "midi/voice_memories.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "midi/audition_note.h"

namespace {

TEST(VoiceMemories, ProgramsOneHundredToOneHundredFourPlayMemoriesZeroToFour) {
  struct Case {
    int program;
    int memory;  // kNoMemory: plays nothing
  };
  // 99 and 105 are the neighbours just outside the range; 0 and 127 are the ends of the MIDI
  // program range.
  const Case cases[] = {{100, 0},         {101, 1},       {102, 2},
                        {103, 3},         {104, 4},       {99, kNoMemory},
                        {105, kNoMemory}, {0, kNoMemory}, {127, kNoMemory}};
  for (const Case& c : cases) {
    SCOPED_TRACE("program " + std::to_string(c.program));
    EXPECT_EQ(MemoryOfProgram(c.program), c.memory);
    // The way back is checked just for programs that have a memory, as kNoMemory has no program to
    // return to.
    if (c.memory != kNoMemory) {
      EXPECT_EQ(ProgramOfMemory(c.memory), c.program);
    }
  }
}

TEST(VoiceMemories, TheAuditionPlaysNoteSixtyAtVelocityHundredOnChannelOne) {
  using Bytes = std::vector<int>;
  EXPECT_EQ(Bytes(std::begin(kAuditionNoteOn), std::end(kAuditionNoteOn)), (Bytes{0x90, 60, 100}));
  EXPECT_EQ(Bytes(std::begin(kAuditionNoteOff), std::end(kAuditionNoteOff)), (Bytes{0x80, 60, 0}));
  // 0x64 is 100, which the table above maps to memory 0.
  EXPECT_EQ(ProgramOfMemory(kAuditionMemory), 0x64);
}

}  // namespace
