/*
 * Checks ReadVoiceDump against 72-byte messages that Message builds, some of them changed at
 * chosen bytes. Read wraps one attempt: it puts the bytes behind a VoiceDumpSource, runs the
 * reader and reports the result with the bytes used up. Tests that need a second attempt, or
 * outputs filled beforehand, build the source themselves, because a byte held back lives in the
 * source and carries over from one attempt to the next.
 */
#include "midi/voice_dump_codec.h"

#include <gtest/gtest.h>

#include "driver/midi_bytes.h"
#include "driver/voices.h"

namespace {

// The reader over bytes in memory; it gives up at their end.
struct HeldBytes {
  Bytes bytes;
  size_t at = 0;
};

// At the end it returns false and moves nothing, so asking again gives the same answer. The
// context must point to a HeldBytes that outlives the source.
bool NextHeld(void* context, uint8_t& byte) {
  auto& held = *static_cast<HeldBytes*>(context);
  if (held.at == held.bytes.size()) return false;
  byte = held.bytes[held.at++];
  return true;
}

struct Attempt {
  bool valid;
  VoiceData voice;
  int number;
  size_t consumed;  // taken for good
};

Attempt Read(const Bytes& bytes, int voiceNumber) {
  HeldBytes held{bytes};
  VoiceDumpSource source = {NextHeld, &held};
  Attempt a{false, {}, -1, 0};
  a.valid = ReadVoiceDump(source, voiceNumber, a.voice, &a.number);
  // An F0 that cuts an attempt short has been read from the bytes but stays in the source, so it
  // is subtracted here.
  a.consumed = held.at - (source.holding ? 1 : 0);  // a held byte is the next attempt's
  return a;
}

// As 29 is odd, different seeds give different first arguments even modulo 256: seed 0 gives 5,
// seed 1 gives 34.
VoiceData Pattern(uint8_t seed) {
  return CountingVoice(seed * 29 + 5, 5);
}

TEST(VoiceDumpCodec, WhatTheWriterBuildsTheReaderReadsBackWithItsNumber) {
  for (uint8_t number : {0, 4, 15, 0x7F}) {
    Bytes m = Message(Pattern(number), number);
    m.push_back(0x90);  // what follows the message is not read
    const Attempt a = Read(m, kAnyVoiceNumber);
    EXPECT_TRUE(a.valid) << int(number);
    EXPECT_TRUE(SameVoice(a.voice, Pattern(number))) << int(number);
    EXPECT_EQ(a.number, number);
    EXPECT_EQ(a.consumed, size_t{kVoiceDumpBytes});
  }
}

// The number is the two nibble bytes as they stand: 10 00 is 256, not 0.
TEST(VoiceDumpCodec, TheVoiceNumberIsTheNibbleBytesUnmasked) {
  Bytes m = Message(Pattern(1), 0);
  m[4] = 0x10;
  // Byte 4 grew by 0x10, so the checksum drops by 0x10 modulo 128. The message stays valid and the
  // number alone is under test.
  m[70] = static_cast<uint8_t>((m[70] - 0x10) & 0x7F);
  const Attempt a = Read(m, kAnyVoiceNumber);
  ASSERT_TRUE(a.valid);
  EXPECT_EQ(a.number, 256);
  EXPECT_FALSE(Read(m, 0).valid);
}

TEST(VoiceDumpCodec, AnAttemptFailsAtTheFirstByteThatDoesNotFit) {
  const Bytes good = Message(Pattern(2), 3);
  struct Case {
    const char* what;
    size_t at;  // the byte changed
    uint8_t to;
    int wanted;
    size_t consumed;  // the checksum is judged with the end byte read
  };
  // Byte 5 completes the number, so a wrong one ends the attempt after 6 bytes. A wrong checksum
  // costs all 72.
  const Case cases[] = {
      {"no F0 first", 0, 0x00, kAnyVoiceNumber, 1},
      {"another maker", 1, 0x41, kAnyVoiceNumber, 2},
      {"another model", 2, 0x77, kAnyVoiceNumber, 3},
      {"a number other than the awaited", 5, 0x04, 3, 6},
      {"a checksum that does not match", 70, static_cast<uint8_t>(good[70] ^ 1), kAnyVoiceNumber,
       72},
      {"a data byte for the F7", 71, 0x00, kAnyVoiceNumber, 72},
      {"a status byte for a data byte", 30, 0x90, kAnyVoiceNumber, 31},
      {"an F7 for a data byte", 30, 0xF7, kAnyVoiceNumber, 31},
      {"an F0 for the F7, left for the next attempt", 71, 0xF0, kAnyVoiceNumber, 71},
      {"an F0 for a data byte, left for the next attempt", 1, 0xF0, kAnyVoiceNumber, 1},
  };
  for (const Case& c : cases) {
    Bytes m = good;
    m[c.at] = c.to;
    const Attempt a = Read(m, c.wanted);
    EXPECT_FALSE(a.valid) << c.what;
    EXPECT_EQ(a.consumed, c.consumed) << c.what;
  }
}

TEST(VoiceDumpCodec, AFailedAttemptLeavesTheVoiceAndTheNumber) {
  Bytes m = Message(Pattern(4), 2);
  ++m[70];
  HeldBytes held{m};
  VoiceDumpSource source = {NextHeld, &held};
  VoiceData voice = Pattern(9);
  int number = -7;
  EXPECT_FALSE(ReadVoiceDump(source, kAnyVoiceNumber, voice, &number));
  EXPECT_TRUE(SameVoice(voice, Pattern(9)));
  EXPECT_EQ(number, -7);
}

TEST(VoiceDumpCodec, TheF0ThatEndsAnAttemptStartsTheNextOnTheSameSource) {
  // The first attempt stops at the message's own F0, where 0x00 is due. The second starts with
  // that held byte and needs just the other 71.
  HeldBytes held{Bytes{0xF0, 0x43, 0x76} + Message(Pattern(5), 2)};
  VoiceDumpSource source = {NextHeld, &held};
  VoiceData voice = Pattern(9);
  EXPECT_FALSE(ReadVoiceDump(source, kAnyVoiceNumber, voice));
  EXPECT_TRUE(source.holding);
  EXPECT_TRUE(ReadVoiceDump(source, kAnyVoiceNumber, voice));
  EXPECT_TRUE(SameVoice(voice, Pattern(5)));
  EXPECT_EQ(held.at, held.bytes.size());
}

TEST(VoiceDumpCodec, RealTimeBytesAreSkippedWhereverTheyStand) {
  Bytes m = Message(Pattern(6), 0);
  // Going from the back to the front keeps the smaller offsets valid while bytes are inserted. The
  // values stay within F8 to FF: offset 71 gives FF, offset 70 gives FE.
  for (long at : {72L, 71L, 70L, 6L, 1L, 0L})
    m.insert(m.begin() + at, static_cast<uint8_t>(0xF8 + at % 8));
  const Attempt a = Read(m, 0);
  EXPECT_TRUE(a.valid);
  EXPECT_TRUE(SameVoice(a.voice, Pattern(6)));
}

TEST(VoiceDumpCodec, ASourceThatRunsDryFailsTheAttempt) {
  const Bytes good = Message(Pattern(3), 1);
  // The cuts fall before the first byte, inside the number, inside the data, before the checksum
  // and before the F7.
  for (size_t length : {size_t{0}, size_t{5}, size_t{8}, size_t{70}, size_t{71}}) {
    const Attempt a = Read(Bytes(good.begin(), good.begin() + static_cast<long>(length)), 1);
    EXPECT_FALSE(a.valid) << length;
    EXPECT_EQ(a.consumed, length);
  }
}

}  // namespace
