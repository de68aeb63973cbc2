#include "midi/voice_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/midi_bytes.h"
#include "midi/mpu.h"
#include "midi/port_fixture.h"
#include "midi/split_thru.h"
#include "platform/file_services.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace {

VoiceData Filled(uint8_t value) {
  VoiceData v;
  for (int k = 1; k <= kVoiceBytes; ++k) VoiceByte(v, k) = value;
  return v;
}

VoiceData Counting() {
  VoiceData v;
  for (int k = 1; k <= kVoiceBytes; ++k) VoiceByte(v, k) = static_cast<uint8_t>(k);
  return v;
}

VoiceData Pattern(uint8_t seed) {
  VoiceData v;
  for (int k = 1; k <= kVoiceBytes; ++k) VoiceByte(v, k) = static_cast<uint8_t>(seed * 31 + k * 7);
  return v;
}

TEST(VoiceChecksum, TheTable) {
  struct Row {
    uint8_t number;
    VoiceData voice;
    uint8_t checksum;
  };
  const Row rows[] = {
      {0, Filled(0x00), 0x00},
      {1, Filled(0x00), 0x7F},
      {0, Filled(0xFF), 0x40},
      {2, Counting(), 0x7C},
  };
  for (const Row& r : rows) {
    const Bytes m = Message(r.voice, r.number);
    EXPECT_EQ(m[70], r.checksum) << "voice number " << int(r.number);
    int sum = 0;
    for (int i = 4; i < 70; ++i) sum += m[i];
    EXPECT_EQ((sum + r.checksum) % 128, 0);
  }
}

TEST(VoiceDumpMessage, NibblesCarryOnlyTheirLowFourBitsHighFirst) {
  VoiceData v = Filled(0);
  VoiceByte(v, 1) = 0xA5;
  VoiceByte(v, 32) = 0xF0;
  const Bytes m = Message(v, 0x13);
  EXPECT_EQ((Bytes{m[0], m[1], m[2], m[3], m[4], m[5]}),
            (Bytes{0xF0, 0x43, 0x76, 0x00, 0x01, 0x03}));
  EXPECT_EQ(m[6], 0x0A);
  EXPECT_EQ(m[7], 0x05);
  EXPECT_EQ(m[68], 0x0F);
  EXPECT_EQ(m[69], 0x00);
  EXPECT_EQ(m[71], 0xF7);
  for (int i = 4; i < 70; ++i) EXPECT_LE(m[i], 0x0F) << "offset " << i;
}

using VoiceDump = PortTest;

TEST_F(VoiceDump, SendingAnAllZeroVoice) {
  struct Case {
    uint8_t number;
    uint8_t checksum;
  };
  for (const Case c : {Case{0, 0x00}, Case{1, 0x7F}}) {
    ResetScriptedPort();
    EditBuffer() = Filled(0);
    SendVoiceDump(c.number);
    Bytes want = {0xF0, 0x43, 0x76, 0x00, 0x00, c.number};
    want.resize(70, 0x00);
    want.push_back(c.checksum);
    want.push_back(0xF7);
    EXPECT_EQ(ScriptedWrites(), want) << "voice " << int(c.number);
  }
}

TEST_F(VoiceDump, SendingFlushesWaitingInputAndTheThruFirst) {
  ScriptInput({0x94, 0x3C});
  gThruState = kThruVelocityDue;
  EditBuffer() = Counting();
  SendVoiceDump(2);
  const ScriptedPortState s = ScriptedPortSnapshot();
  EXPECT_TRUE(s.input.empty());
  EXPECT_EQ(gThruState, kThruPass);
  EXPECT_EQ(s.log[0].access, PortAccess::kStatus);
  EXPECT_EQ(s.log[1].access, PortAccess::kReadData);
  EXPECT_EQ(ScriptedWrites(), Message(Counting(), 2));
}

struct ReceiveCase {
  const char* what;
  Bytes input;
  uint8_t number;
  VoiceData stored;  // what the EditBuffer holds on return
  size_t left;       // input bytes not read
};

// Every case ends with a valid message for the awaited number, so a failed
// attempt shows as that message being the one stored.
TEST_F(VoiceDump, ReceivingSkipsWhatIsNotTheAwaitedMessage) {
  const Bytes good = Message(Pattern(2), 2);
  Bytes badChecksum = Message(Pattern(5), 2);
  badChecksum[70] |= 0x80;
  Bytes badEnd = Message(Pattern(6), 2);
  badEnd[71] = 0xF0;
  Bytes realTimeInside = Message(Pattern(7), 2);
  realTimeInside.insert(realTimeInside.begin() + 30, 0xFE);
  const Bytes trailer = {0x90, 0x3C};
  const ReceiveCase cases[] = {
      {"a valid message", good + trailer, 2, Pattern(2), 2},
      {"a message for voice 3 first", Message(Pattern(3), 3) + good, 2, Pattern(2), 0},
      {"a checksum of 0x80 or more", badChecksum + good, 2, Pattern(2), 0},
      {"an end byte other than F7", badEnd + good, 2, Pattern(2), 0},
      {"a real-time byte inside", realTimeInside + good, 2, Pattern(2), 0},
      {"a foreign system exclusive", Bytes{0xF0, 0x41, 0x10, 0xF7} + good, 2, Pattern(2), 0},
      {"a voice number above 15", Message(Pattern(4), 0x12) + good, 2, Pattern(2), 0},
  };
  for (const ReceiveCase& c : cases) {
    ResetScriptedPort();
    ScriptInput(c.input);
    ReceiveVoiceDump(c.number);
    EXPECT_TRUE(SameVoice(EditBuffer(), c.stored)) << c.what;
    EXPECT_EQ(ScriptedPortSnapshot().input.size(), c.left) << c.what;
  }
}

TEST_F(VoiceDump, TheByteAtWhichAnAttemptFailsIsConsumed) {
  // F0 F0 43 76 ...: the second F0 fails the first attempt and is gone, so
  // the message behind it is not recognised; the next one is.
  const Bytes first = Message(Pattern(1), 0);
  const Bytes second = Message(Pattern(2), 0);
  ScriptInput(Bytes{0xF0} + first + second);
  ReceiveVoiceDump(0);
  EXPECT_TRUE(SameVoice(EditBuffer(), Pattern(2)));
  EXPECT_TRUE(ScriptedPortSnapshot().input.empty());
}

TEST_F(VoiceDump, AKeyEndsTheWaitOnlyBetweenAttemptsAndTheBufferKeepsWhatArrived) {
  Bytes bad = Message(Pattern(9), 1);
  bad[70] ^= 0x01;
  ScriptInput(bad + Message(Pattern(1), 1));
  PushKeyCode(27);
  ReceiveVoiceDump(1);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(SameVoice(EditBuffer(), Pattern(9)));  // written as the bytes arrived
  EXPECT_EQ(ScriptedPortSnapshot().input.size(), size_t{kVoiceDumpBytes});
}

TEST_F(VoiceDump, AKeyDoesNotEndAWaitOnASilentInputTheTimeoutDoes) {
  PushKeyCode(27);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ExitStatusOf([] { ReceiveVoiceDump(0); }), 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error 3 - Timeout error, problems with your MPU\n\n");
}

class VoiceFile : public PortTest {
 protected:
  std::string Write(const Bytes& content) {
    // One file per test: ctest runs tests in parallel processes.
    const std::string path = testing::TempDir() + "voice_dump_" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + ".syx";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!content.empty()) std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return path;
  }
  // Parses the file to its end: the voices found, in order.
  std::vector<VoiceData> ParseAll(const Bytes& content, int calls) {
    TextFile* file = OpenTextFile(Write(content));
    std::vector<VoiceData> found;
    for (int i = 0; i < calls; ++i) {
      bool atEnd = true;
      ParseVoiceDump(file, atEnd);
      if (atEnd) break;
      found.push_back(EditBuffer());
    }
    CloseTextFile(file);
    return found;
  }
};

TEST_F(VoiceFile, TwoMessagesReadThreeTimes) {
  TextFile* file = OpenTextFile(Write(Message(Pattern(1), 1) + Message(Pattern(2), 3)));
  bool atEnd = true;
  ParseVoiceDump(file, atEnd);
  EXPECT_FALSE(atEnd);
  EXPECT_TRUE(SameVoice(EditBuffer(), Pattern(1)));
  ParseVoiceDump(file, atEnd);
  EXPECT_FALSE(atEnd);
  EXPECT_TRUE(SameVoice(EditBuffer(), Pattern(2)));  // any voice number is taken
  ParseVoiceDump(file, atEnd);
  EXPECT_TRUE(atEnd);
  CloseTextFile(file);
}

TEST_F(VoiceFile, WhereTheEndIsTested) {
  // A voice whose checksum is 26: inside a message 26 is data.
  VoiceData v26 = Filled(0);
  VoiceByte(v26, 1) = VoiceByte(v26, 2) = VoiceByte(v26, 3) = 0xFF;
  VoiceByte(v26, 4) = 0x0B;  // nibbles sum to 101 with the number: checksum 26
  ASSERT_EQ(Message(v26, 1)[70], 26);
  Bytes cut = Message(Pattern(3), 1);
  cut.resize(40);
  struct Case {
    const char* what;
    Bytes content;
    size_t voices;
  };
  const Case cases[] = {
      {"a file ending in a byte 26 after its last message", Message(Pattern(1), 1) + Bytes{26}, 1},
      {"a byte 26 where the end is tested ends the parse",
       Message(Pattern(1), 1) + Bytes{0x00, 26} + Message(Pattern(2), 1), 1},
      {"a byte 26 consumed by a failed attempt is not looked at again",
       Message(Pattern(1), 1) + Bytes{26} + Message(Pattern(2), 1), 2},
      {"a byte 26 as the checksum is data", Message(v26, 1) + Message(Pattern(2), 1), 2},
      {"bytes between messages are skipped",
       Bytes{0x00, 0x41, 0xF7} + Message(Pattern(1), 1) + Bytes{0xF0, 0x43, 0x00} +
           Message(Pattern(2), 1),
       2},
      {"a message cut short by the end fails", Message(Pattern(1), 1) + cut, 1},
      {"an empty file", {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseAll(c.content, 5).size(), c.voices) << c.what;
}

TEST_F(VoiceFile, ReadFileByteGives26AtThePhysicalEndAndStays) {
  TextFile* file = OpenTextFile(Write({0x41}));
  EXPECT_EQ(ReadFileByte(file), 0x41);
  EXPECT_EQ(ReadFileByte(file), 26);
  EXPECT_EQ(ReadFileByte(file), 26);
  CloseTextFile(file);
}

}  // namespace
