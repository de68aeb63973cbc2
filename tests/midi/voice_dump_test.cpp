#include "midi/voice_dump.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "driver/midi_bytes.h"
#include "driver/voices.h"
#include "files/bulk_dump.h"
#include "midi/mpu.h"
#include "midi/port_fixture.h"
#include "midi/split_thru.h"
#include "platform/file_services.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace {

VoiceData Pattern(uint8_t seed) {
  return CountingVoice(seed * 31 + 7, 7);
}

TEST(VoiceChecksum, TheTable) {
  struct Row {
    uint8_t number;
    VoiceData voice;
    uint8_t checksum;
  };
  const Row rows[] = {
      {0, FilledVoice(0x00), 0x00},
      {1, FilledVoice(0x00), 0x7F},
      {0, FilledVoice(0xFF), 0x40},
      {2, CountingVoice(1), 0x7C},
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
  VoiceData v = FilledVoice(0);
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
    SendVoiceDump(FilledVoice(0), c.number);
    Bytes want = {0xF0, 0x43, 0x76, 0x00, 0x00, c.number};
    want.resize(70, 0x00);
    want.push_back(c.checksum);
    want.push_back(0xF7);
    EXPECT_EQ(ScriptedWrites(), want) << "voice " << int(c.number);
  }
}

TEST_F(VoiceDump, SendingFlushesWaitingInputAndTheThruFirst) {
  BringThruTo(kThruVelocityDue);
  ScriptInput({0x94, 0x3C});
  SendVoiceDump(CountingVoice(1), 2);
  const ScriptedPortState s = ScriptedPortSnapshot();
  EXPECT_TRUE(s.input.empty());
  EXPECT_EQ(SplitThruState(), kThruPass);
  EXPECT_EQ(s.log[0].access, PortAccess::kStatus);
  EXPECT_EQ(s.log[1].access, PortAccess::kReadData);
  EXPECT_EQ(ScriptedWrites(), Message(CountingVoice(1), 2));
}

struct ReceiveCase {
  const char* what;
  Bytes input;
  uint8_t number;
  VoiceData stored;  // what the voice read into holds on return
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
  const Bytes trailer = {0x90, 0x3C};
  const ReceiveCase cases[] = {
      {"a valid message", good + trailer, 2, Pattern(2), 2},
      {"a message for voice 3 first", Message(Pattern(3), 3) + good, 2, Pattern(2), 0},
      {"a checksum of 0x80 or more", badChecksum + good, 2, Pattern(2), 0},
      {"an end byte other than F7", badEnd + good, 2, Pattern(2), 0},
      {"a foreign system exclusive", Bytes{0xF0, 0x41, 0x10, 0xF7} + good, 2, Pattern(2), 0},
      {"a voice number above 15", Message(Pattern(4), 0x12) + good, 2, Pattern(2), 0},
  };
  for (const ReceiveCase& c : cases) {
    ResetScriptedPort();
    ScriptInput(c.input);
    VoiceData voice = FilledVoice(0xEE);
    EXPECT_TRUE(ReceiveVoiceDump(c.number, voice)) << c.what;
    EXPECT_TRUE(SameVoice(voice, c.stored)) << c.what;
    EXPECT_EQ(ScriptedPortSnapshot().input.size(), c.left) << c.what;
  }
}

TEST_F(VoiceDump, AnF0WhereAMessageByteIsDueStartsTheNextAttempt) {
  // F0 F0 43 76 ...: the second F0 ends the first attempt without being
  // taken, so the message it begins is the one received.
  const Bytes first = Message(Pattern(1), 0);
  const Bytes second = Message(Pattern(2), 0);
  ScriptInput(Bytes{0xF0} + first + second);
  VoiceData voice;
  EXPECT_TRUE(ReceiveVoiceDump(0, voice));
  EXPECT_TRUE(SameVoice(voice, Pattern(1)));
  EXPECT_EQ(ScriptedPortSnapshot().input.size(), size_t{kVoiceDumpBytes});
}

// A host on which the user gives up: after so many idle waits (each one a
// pass that found no byte) a key is pressed.
int gWaitsBeforeKey = 0;
int gIdleWaits = 0;
const HostBackend kGivingUpHost = [] {
  HostBackend host = kHeadlessHost;
  host.waitForInput = [](int) {
    if (++gIdleWaits == gWaitsBeforeKey) PushKeyCode(27);
  };
  return host;
}();

void GiveUpAfter(int waits) {
  gIdleWaits = 0;
  gWaitsBeforeKey = waits;
  SetHostBackend(&kGivingUpHost);
}

using VoiceDumpUntilKey = PortTest;

TEST_F(VoiceDumpUntilKey, AKeyEndsTheWaitWhenNoByteComesAndAFailedAttemptLeavesTheVoice) {
  Bytes bad = Message(Pattern(9), 1);
  bad[70] ^= 0x01;
  ScriptInput(bad);
  GiveUpAfter(1);
  VoiceData voice = FilledVoice(0xEE);
  EXPECT_FALSE(ReceiveVoiceDump(1, voice));
  EXPECT_TRUE(KeyWaiting()) << "the key stays unread";
  EXPECT_TRUE(SameVoice(voice, FilledVoice(0xEE)));  // the bad message left no trace
  EXPECT_TRUE(ScriptedPortSnapshot().input.empty());
  EXPECT_EQ(gIdleWaits, 1);
}

TEST_F(VoiceDumpUntilKey, AKeyAlreadyWaitingEndsTheWaitBeforeAnyByteIsRead) {
  ScriptInput(Message(Pattern(1), 1) + Message(Pattern(2), 1));
  PushKeyCode(27);
  VoiceData voice = FilledVoice(0xEE);
  EXPECT_FALSE(ReceiveVoiceDump(1, voice));
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(SameVoice(voice, FilledVoice(0xEE)));
  EXPECT_EQ(ScriptedPortSnapshot().input.size(), size_t{2 * kVoiceDumpBytes});
}

// The wait takes bytes as they come and has no time-out of its own: more
// status reads than a time-out allows end neither the wait nor the program,
// even before the screen is up; only the key does.
TEST_F(VoiceDumpUntilKey, ASilentInputIsWaitedOnUntilAKeyWithoutATimeout) {
  GiveUpAfter(kMpuTimeoutCount + 100);
  VoiceData voice;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ExitStatusOf([&] { EXPECT_FALSE(ReceiveVoiceDump(0, voice)); }), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_GT(ScriptedStatusReads(), kMpuTimeoutCount);
  EXPECT_TRUE(KeyWaiting());
}

class VoiceFile : public PortTest {
 protected:
  ~VoiceFile() override {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  std::string Write(const Bytes& content) {
    // One file per test and process: ctest runs tests in parallel processes,
    // and other builds' suites may run at the same time.
    const std::string path = testing::TempDir() + "voice_dump_" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                             std::to_string(getpid()) + ".syx";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!content.empty()) std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    path_ = path;
    return path;
  }
  // Parses the file to its end: the voices found, in order.
  std::vector<VoiceData> ParseAll(const Bytes& content, int calls) {
    TextFile* file = OpenTextFile(Write(content));
    std::vector<VoiceData> found;
    VoiceData voice;
    for (int i = 0; i < calls; ++i) {
      if (!ParseVoiceDump(file, voice)) break;
      found.push_back(voice);
    }
    CloseTextFile(file);
    return found;
  }
  std::string path_;
};

TEST_F(VoiceFile, TwoMessagesReadThreeTimes) {
  TextFile* file = OpenTextFile(Write(Message(Pattern(1), 1) + Message(Pattern(2), 3)));
  VoiceData voice;
  EXPECT_TRUE(ParseVoiceDump(file, voice));
  EXPECT_TRUE(SameVoice(voice, Pattern(1)));
  EXPECT_TRUE(ParseVoiceDump(file, voice));
  EXPECT_TRUE(SameVoice(voice, Pattern(2)));  // any voice number is taken
  EXPECT_FALSE(ParseVoiceDump(file, voice));
  CloseTextFile(file);
}

TEST_F(VoiceFile, OnlyThePhysicalEndEndsTheParse) {
  // A voice whose checksum is 26: inside a message 26 is data.
  VoiceData v26 = FilledVoice(0);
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
      {"a byte 26 after a failed attempt is skipped like any other",
       Message(Pattern(1), 1) + Bytes{0x00, 26} + Message(Pattern(2), 1), 2},
      {"a byte 26 between messages", Message(Pattern(1), 1) + Bytes{26} + Message(Pattern(2), 1),
       2},
      {"a file of byte 26 only", Bytes(3, 26), 0},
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

// SysEx as instruments and other programs send it, in files and at MIDI in
// alike: a real-time byte inside a message is skipped, an F0 where a message
// byte is due starts the next attempt, any other status byte where a data
// byte is due ends the attempt. Every message here is for voice 1.
using WildSysex = VoiceFile;

TEST_F(WildSysex, FilesAndMidiInFindTheSameMessages) {
  const Bytes one = Message(Pattern(1), 1);
  const Bytes two = Message(Pattern(2), 1);
  Bytes realTime = one;
  realTime.insert(realTime.begin() + 71, 0xFF);  // before the F7
  realTime.insert(realTime.begin() + 70, 0xFE);  // before the checksum
  realTime.insert(realTime.begin() + 30, 0xF8);
  realTime.insert(realTime.begin() + 1, 0xFA);  // right after the F0
  Bytes statusInside = two;
  statusInside.insert(statusInside.begin() + 30, 0x90);
  Bytes earlyEnd(two.begin(), two.begin() + 40);
  earlyEnd.push_back(0xF7);
  const Bytes cut(two.begin(), two.begin() + 50);
  Bytes badChecksum = two;
  ++badChecksum[70];
  struct Case {
    const char* what;
    Bytes input;
    std::vector<VoiceData> found;
  };
  const Case cases[] = {
      {"real-time bytes inside a message", realTime + two, {Pattern(1), Pattern(2)}},
      {"a real-time byte before a message", Bytes{0xFE} + one, {Pattern(1)}},
      {"a message cut short, then a valid one", cut + one, {Pattern(1)}},
      {"a stray F0 43 before a message", Bytes{0xF0, 0x43} + one, {Pattern(1)}},
      {"a stray F0 43 76 00 00 before a message",
       Bytes{0xF0, 0x43, 0x76, 0x00, 0x00} + one,
       {Pattern(1)}},
      {"F0 F0", Bytes{0xF0} + one + two, {Pattern(1), Pattern(2)}},
      {"a note on inside a message", statusInside + one, {Pattern(1)}},
      {"an early F7", earlyEnd + one, {Pattern(1)}},
      {"a data byte at the start", Bytes{0x43} + one, {Pattern(1)}},
      {"a checksum that does not match", badChecksum + one, {Pattern(1)}},
      {"a message cut short by the end", one + cut, {Pattern(1)}},
  };
  for (const Case& c : cases) {
    const std::vector<VoiceData> inFile = ParseAll(c.input, 10);
    ResetScriptedPort();
    ScriptInput(c.input);
    ResetKeyboard();  // the key that ended the case before
    GiveUpAfter(1);   // once every byte is taken
    std::vector<VoiceData> atMidiIn;
    VoiceData voice;
    while (ReceiveVoiceDump(1, voice)) atMidiIn.push_back(voice);
    for (const auto& [path, found] : {std::pair{"file", inFile}, std::pair{"MIDI in", atMidiIn}}) {
      EXPECT_EQ(found.size(), c.found.size()) << c.what << " in " << path;
      for (size_t i = 0; i < found.size() && i < c.found.size(); ++i)
        EXPECT_TRUE(SameVoice(found[i], c.found[i])) << c.what << " in " << path << ", " << i;
    }
    EXPECT_TRUE(ScriptedPortSnapshot().input.empty()) << c.what;
  }
}

TEST_F(VoiceFile, ReadFileByteGives26AtThePhysicalEndAndStays) {
  TextFile* file = OpenTextFile(Write({0x41}));
  EXPECT_EQ(ReadFileByte(file), 0x41);
  EXPECT_EQ(ReadFileByte(file), 26);
  EXPECT_EQ(ReadFileByte(file), 26);
  CloseTextFile(file);
}

}  // namespace
