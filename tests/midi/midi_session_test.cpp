// The MIDI link in the running program: the bytes of start-up, an audition,
// the thru, a bulk dump, and a link that fails while the screen is up.
#include <gtest/gtest.h>

#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/midi_bytes.h"
#include "driver/session.h"
#include "files/bulk_dump.h"
#include "instrument/virtual_instrument.h"
#include "midi/mpu.h"
#include "midi/scripted_port.h"
#include "midi/voice_dump.h"
#include "platform/headless/headless.h"

namespace {

constexpr int kRowX = 80;  // bank 1

TEST(MidiSession, StartUpPutsTheInterfaceInUartModeAndSelectsTheKeepPrograms) {
  Session s;
  s.WaitIdle();
  EXPECT_EQ(VirtualInstrumentCommands(), Bytes{0x3F});
  EXPECT_TRUE(VirtualInstrumentInUartMode());
  EXPECT_EQ(s.MidiOut(), (Bytes{0xC1, 0x65, 0xC2, 0x66}));
  EXPECT_EQ(VirtualInstrumentProgram(2), 101);
  EXPECT_EQ(VirtualInstrumentProgram(3), 102);
}

TEST(MidiSession, ShutdownResetsTheInterfaceWithoutWaitingForAnAnswer) {
  testing::internal::CaptureStdout();
  Session s;
  s.WaitIdle();
  HostRequestQuit();
  EXPECT_EQ(s.WaitExit(), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(VirtualInstrumentCommands(), (Bytes{0x3F, 0xFF}));
  EXPECT_FALSE(VirtualInstrumentInUartMode());
}

TEST(MidiSession, AnAuditionSendsTheVoiceAsMemory0AndSelectsProgram100) {
  Session s;
  ShowBanks(s, {{"Piano", "Organ"}});
  s.ClearMidiOut();
  s.Click(kRowX, RowY(2));
  EXPECT_EQ(s.MidiOut(), (Message(TestVoice(2), 0) + Bytes{0xC0, 0x64}));
  EXPECT_TRUE(SameVoice(VirtualInstrumentMemory(0), TestVoice(2)));
  EXPECT_EQ(VirtualInstrumentProgram(1), 100);
}

TEST(MidiSession, TheWorkedSplitExampleThroughTheRealPath) {
  Session s;
  s.WaitIdle();
  s.ClearMidiOut();
  s.MidiIn({0x94, 0x3C, 0x64, 0x34, 0x5A, 0x3C, 0x00, 0x34, 0x00});
  s.WaitIdle();
  EXPECT_EQ(s.MidiOut(),
            (Bytes{0xFE, 0x92, 0x3C, 0x64, 0x91, 0x34, 0x5A, 0x92, 0x3C, 0x00, 0x91, 0x34, 0x00}));
  // The instrument plays the high note with memory 2, the low one with memory 1.
  const std::vector<PlayedNote> notes = VirtualInstrumentNotes();
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_EQ(notes[0].channel, 3);
  EXPECT_EQ(notes[0].memory, 2);
  EXPECT_TRUE(notes[0].on);
  EXPECT_EQ(notes[1].channel, 2);
  EXPECT_EQ(notes[1].memory, 1);
  EXPECT_FALSE(notes[3].on);
}

TEST(MidiSession, TheThruRunsWhileTheProgramWaitsForTheButtonRelease) {
  Session s;
  s.WaitIdle();
  s.ClearMidiOut();
  s.Press(120, 10);  // "Midi": held down, the loop waits for the release
  s.WaitIdle();
  s.MidiIn({0x90, 0x3C, 0x64});
  s.WaitIdle();
  EXPECT_EQ(s.MidiOut(), (Bytes{0x90, 0x3C, 0x64}));
  s.Release(300, 300);  // off the menu: nothing chosen
  s.WaitIdle();
}

// The receive waits as the program's own waits do, so it runs as the program.
TEST(MidiSession, ABulkDumpArrivesPacedAndInOrder) {
  Session s([] {
    MpuWriteCommand(kMpuEnterUart);
    MpuFlushInput();
    VirtualInstrumentStartBulkDump();
    for (int n = 0; n < kVoiceMemoryCount; ++n) {
      VoiceData voice;
      EXPECT_TRUE(ReceiveVoiceDump(static_cast<uint8_t>(n), voice)) << "memory " << n;
      EXPECT_TRUE(SameVoice(voice, kFactoryVoices[n])) << "memory " << n;
    }
  });
  EXPECT_EQ(s.WaitExit(), 0);
}

TEST(MidiSession, F12AtTheMainScreenSendsTheDumpThroughTheThru) {
  Session s;
  s.WaitIdle();
  s.ClearMidiOut();
  s.StartBulkDump();
  s.WaitIdle();  // waits for all 360 bytes
  Bytes dump;
  for (int n = 0; n < kVoiceMemoryCount; ++n)
    dump = dump + Message(kFactoryVoices[n], static_cast<uint8_t>(n));
  EXPECT_EQ(s.MidiOut(), dump);
}

// The interface stops answering after the screen is up (a USB interface
// unplugged): the program goes on, tells the user once, keeps the banks, and
// uses the interface again when it answers.
TEST(MidiSession, ALinkThatFailsAfterStartUpIsReportedAndRecovers) {
  ResetScriptedPort();
  Session s(&kScriptedPort);
  ShowBanks(s, {{"Piano", "Organ"}});
  EditScriptedPort([](ScriptedPortState& p) {
    p.outputDead = true;
    p.log.clear();
  });
  s.Click(kRowX, RowY(1));
  EXPECT_FALSE(s.Ended());
  EXPECT_TRUE(MpuLinkFailed());
  EXPECT_TRUE(ScriptedWrites().empty());
  EXPECT_FALSE(MpuTakeTimeoutReport());  // taken at the start of the next pass
  EXPECT_EQ(s.Pixel(189, 216), 15);      // the message box's frame
  s.Click(317, 268);                     // its OK
  EXPECT_EQ(s.Pixel(189, 216), 0);
  EXPECT_FALSE(s.Ended());
  EXPECT_EQ(BankAt(1).count, 2);

  EditScriptedPort([](ScriptedPortState& p) { p.outputDead = false; });
  s.Click(kRowX, RowY(2));
  EXPECT_FALSE(MpuLinkFailed());
  EXPECT_EQ(ScriptedWrites(), (Message(TestVoice(2), 0) + Bytes{0xC0, 0x64}));
}

// A host that counts how often the window was opened.
int gWindowsOpened = 0;
HostBackend CountingHost() {
  HostBackend host = kHeadlessHost;
  host.openWindow = [] {
    ++gWindowsOpened;
    return true;
  };
  return host;
}

TEST(MidiSession, AnInterfaceThatNeverAnswersEndsTheProgramBeforeGraphics) {
  gWindowsOpened = 0;
  static const HostBackend host = CountingHost();
  testing::internal::CaptureStdout();
  Session s(&kSilentPort, &host);
  const int status = s.WaitExit();
  EXPECT_EQ(status, 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error 3 - Timeout error, problems with your MPU\n\n");
  EXPECT_EQ(gWindowsOpened, 0);
}

}  // namespace
