// The program on real MIDI ports: a JACK server with its dummy backend, a
// small peer connected to the program's ports, and the bytes on the wire.
#include "platform/rtmidi_jack.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/midi_bytes.h"
#include "driver/scoped_env.h"
#include "driver/session.h"
#include "driver/sound_checks.h"
#include "driver/temp_dir.h"
#include "files/file_driver.h"
#include "instrument/virtual_instrument.h"
#include "platform/rtmidi/rtmidi_port.h"
#include "platform/wav_file.h"

namespace {

constexpr char kPeer[] = "tavrel test peer";
constexpr char kTimeoutText[] = "Error 3 - Timeout error, problems with your MPU\n\n";
const std::string kOwnIn = std::string(kOwnInClient) + ":" + kOwnPortName;
const std::string kOwnOut = std::string(kOwnOutClient) + ":" + kOwnPortName;

bool HasAlsaSequencer() {
  return access("/dev/snd/seq", R_OK | W_OK) == 0;
}

class RtMidiJack : public testing::Test {
 protected:
  void SetUp() override {
    if (!JackServer::Installed()) GTEST_SKIP() << "jackd is not installed";
    if (HasAlsaSequencer()) GTEST_SKIP() << "the program takes the ALSA sequencer here, not JACK";
    ASSERT_TRUE(server_.Start()) << "jackd did not answer";
    ASSERT_TRUE(peer_.Open(kPeer));
  }
  void TearDown() override {
    CloseMidiPorts();
    SetMpuPort(&kVirtualInstrumentPort);
  }

  JackServer server_;
  JackPeer peer_;
};

TEST_F(RtMidiJack, ThePeersNamedPortsGetTheStartUpBytesAndTheThru) {
  ProgramProcess program;
  ASSERT_TRUE(program.Start(
      {TAVREL_BINARY, "--headless", "--midi-in", peer_.OutName(), "--midi-out", "test peer:in"}));
  EXPECT_EQ(peer_.WaitReceived(4), (Bytes{0xC1, 0x65, 0xC2, 0x66})) << program.Errors();
  peer_.ClearReceived();
  // The worked example of the split, in running status, as one event.
  peer_.Send({0x94, 0x3C, 0x64, 0x34, 0x5A, 0x3C, 0x00, 0x34, 0x00});
  EXPECT_EQ(peer_.WaitReceived(13),
            (Bytes{0xFE, 0x92, 0x3C, 0x64, 0x91, 0x34, 0x5A, 0x92, 0x3C, 0x00, 0x91, 0x34, 0x00}));
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitExit(), 0);
  EXPECT_EQ(program.Output(), "Ciao !!!\n");
}

// A keyboard at --midi-in plays the built-in instrument: what it sounds is
// recorded (its own clock, no device), with the note's pitch.
TEST_F(RtMidiJack, AKeyboardPlaysTheBuiltInInstrument) {
  TempDir dir;
  ProgramProcess program;
  ASSERT_TRUE(
      program.Start({TAVREL_BINARY, "--headless", "--no-audio", "--midi-in", peer_.OutName(),
                     "--midi-out", "builtin", "--record-audio", dir.path() + "/take.wav"}));
  usleep(1000000);  // only the peer's out is connected: WaitConnected would wait for both
  peer_.Send({0xC0, 0x64, 0x90, 0x45, 0x64});  // program 100, note 69 on channel 1
  usleep(600000);
  peer_.Send({0x80, 0x45, 0x00});
  usleep(300000);
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitExit(), 0) << program.Errors();
  WavSound take;
  std::string reason;
  ASSERT_TRUE(WavRead((dir.path() + "/take.wav").c_str(), take, &reason)) << reason;
  EXPECT_GT(PeakOf(take.samples, 2, 0), 0.01) << "the note was heard";
  EXPECT_TRUE(peer_.WaitReceived(1, 200).empty()) << "nothing goes back to the keyboard";
}

TEST_F(RtMidiJack, OwnPortsCarryABulkDumpAndRealTimeBytesByteExact) {
  ProgramProcess program;
  ASSERT_TRUE(program.Start({TAVREL_BINARY, "--headless", "--midi-ports"}));
  ASSERT_TRUE(peer_.ConnectBothWays(kOwnIn, kOwnOut));
  Bytes dump;
  for (int n = 0; n < 5; ++n) {
    const Bytes m = Message(TestVoice(n + 1), static_cast<uint8_t>(n));
    peer_.Send(m);
    dump = dump + m;
  }
  peer_.Send({0xF8});
  peer_.Send({0xFE});
  // The thru forwards a system exclusive unchanged, byte for byte. The
  // start-up bytes come first when the peer was connected in time for them.
  const Bytes want = dump + Bytes{0xF8, 0xFE};
  const Bytes startUp = {0xC1, 0x65, 0xC2, 0x66};
  const Bytes back = peer_.WaitReceivedEnding(want);
  ASSERT_GE(back.size(), want.size());
  const Bytes before(back.begin(), back.end() - static_cast<long>(want.size()));
  EXPECT_EQ(Hex(Bytes(back.end() - static_cast<long>(want.size()), back.end())), Hex(want));
  EXPECT_EQ(Hex(before),
            Hex(Bytes(startUp.begin(), startUp.begin() + std::min(before.size(), startUp.size()))));
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitExit(), 0);
}

// A system exclusive longer than the program's input queue (a flood it
// cannot forward as fast): what does not fit is dropped, counted and told
// once on standard error, and the program goes on.
TEST_F(RtMidiJack, AFloodBeyondTheInputQueueIsToldOnceAndTheProgramGoesOn) {
  ProgramProcess program;
  ASSERT_TRUE(program.Start({TAVREL_BINARY, "--headless", "--midi-ports"}));
  ASSERT_TRUE(peer_.ConnectBothWays(kOwnIn, kOwnOut));
  constexpr int kLength = 100000, kPiece = 200;
  for (int at = 0; at < kLength; at += kPiece) {
    Bytes piece(kPiece, 0x10);
    if (at == 0) piece.front() = 0xF0;
    if (at + kPiece >= kLength) piece.back() = 0xF7;
    peer_.Send(piece);
    usleep(1000);
  }
  usleep(3000000);
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitExit(), 0);
  const std::string errors = program.Errors();
  const std::string told = "MIDI in came faster than the program could take it";
  ASSERT_NE(errors.find(told), std::string::npos) << errors;
  EXPECT_EQ(errors.find(told), errors.rfind(told)) << "told once";
}

// Every byte of a flood either comes out of the thru or is counted in the
// one line that tells of the loss: nothing is lost where nobody counts.
TEST_F(RtMidiJack, EveryByteOfAFloodComesOutOrIsCountedAsDropped) {
  ProgramProcess program;
  ASSERT_TRUE(program.Start({TAVREL_BINARY, "--headless", "--midi-ports"}));
  ASSERT_TRUE(peer_.ConnectBothWays(kOwnIn, kOwnOut));
  // The start-up bytes go out before the ports may be connected, so they
  // are no sign of a live thru: a note forwarded is. What the program sent
  // before it is out once the note's note off has come back.
  const Bytes note = {0x94, 0x3C, 0x64, 0x84, 0x3C, 0x40};
  const Bytes forwardedOff = {0x82, 0x3C, 0x40};
  bool forwarded = false;
  for (int tries = 0; tries < 50 && !forwarded; ++tries) {
    peer_.Send(note);
    const Bytes got = peer_.WaitReceivedEnding(forwardedOff, 200);
    forwarded = got.size() >= forwardedOff.size() &&
                std::equal(forwardedOff.begin(), forwardedOff.end(), got.end() - 3);
  }
  ASSERT_TRUE(forwarded) << program.Errors();
  usleep(200000);  // the forwards of any notes still on their way
  peer_.ClearReceived();
  constexpr long kLength = 100000;
  constexpr int kPiece = 200;
  for (long at = 0; at < kLength; at += kPiece) {
    Bytes piece(kPiece, 0x10);
    if (at == 0) piece.front() = 0xF0;
    if (at + kPiece >= kLength) piece.back() = 0xF7;
    peer_.Send(piece);
    usleep(1000);
  }
  // The thru forwards about 12,500 bytes a second: what the queue held is out
  // within a few seconds.
  long out = 0;
  for (int waited = 0, still = 0; waited < 400 && still < 30; ++waited) {
    usleep(100000);
    const long now = static_cast<long>(peer_.Received().size());
    // Three seconds with nothing new, once bytes came: all is out (a loaded
    // machine can hold the program back for a second).
    still = now == out && now > 0 ? still + 1 : 0;
    out = now;
  }
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitExit(), 0);
  const std::string errors = program.Errors();
  // The line of the flood tells what was dropped by then; a last line the
  // whole count, when more was lost after it (a message held at the end).
  const std::string flood = "could take it: ", inAll = "MIDI: ";
  const size_t at = errors.find(flood);
  ASSERT_NE(at, std::string::npos) << errors;
  long dropped = std::atol(errors.c_str() + at + flood.size());
  if (const size_t last = errors.find(" bytes in all never came out"); last != std::string::npos)
    dropped = std::atol(errors.c_str() + errors.rfind(inAll, last) + inAll.size());
  EXPECT_GT(dropped, 0);
  EXPECT_EQ(out + dropped, kLength) << "came out " << out << ", told dropped " << dropped;
}

TEST_F(RtMidiJack, AnAuditionAndABulkDumpThroughTheRunningProgram) {
  ASSERT_TRUE(OpenMidiPorts({"", "", true}));
  ASSERT_TRUE(peer_.ConnectBothWays(kOwnIn, kOwnOut));
  Session s(&kRtMidiPort);
  EXPECT_EQ(peer_.WaitReceived(4), (Bytes{0xC1, 0x65, 0xC2, 0x66}));
  ShowBanks(s, {{"Piano", "Organ"}});
  peer_.ClearReceived();
  s.Click(80, 16 * 2 + 44);  // bank 1, slot 2
  const Bytes audition = Message(TestVoice(2), 0) + Bytes{0xC0, 0x64};
  EXPECT_EQ(peer_.WaitReceived(audition.size()), audition);

  // The synthesizer's bulk dump, five messages for memories 0 to 4, taken
  // by Import from the synthesizer into the bank after its two voices.
  ChooseFileItem(s, FileItem::Import);
  ChooseImportFrom(s, false);
  ASSERT_TRUE(ShowsText(205, 230, "Ready for Memory Bulk Dump !"));
  for (int n = 0; n < 5; ++n) peer_.Send(Message(TestVoice(10 + n), static_cast<uint8_t>(n)));
  for (int waited = 0; waited < 500 && BankAt(1).count < 7; ++waited) {
    usleep(10000);
    s.WaitIdle();
  }
  ASSERT_EQ(BankAt(1).count, 7);
  for (int n = 0; n < 5; ++n)
    EXPECT_EQ(DataOf(SlotAt(1, 3 + n).data), DataOf(TestVoice(10 + n))) << "memory " << n;
  HostRequestQuit();
  testing::internal::CaptureStdout();
  EXPECT_EQ(s.WaitExit(), 0);
  testing::internal::GetCapturedStdout();
}

TEST_F(RtMidiJack, ANamedPortThatDoesNotExistEndsTheProgramBeforeGraphics) {
  ProgramProcess program;
  ASSERT_TRUE(program.Start({TAVREL_BINARY, "--headless", "--midi-out", "no such synth"}));
  EXPECT_EQ(program.WaitExit(), 3);
  EXPECT_EQ(program.Output(), kTimeoutText);
  const std::string errors = program.Errors();
  EXPECT_NE(errors.find("\"no such synth\""), std::string::npos) << errors;
  EXPECT_NE(errors.find(peer_.InName()), std::string::npos) << errors;  // the ports that exist
}

TEST_F(RtMidiJack, ListMidiShowsThePortsOfBothDirections) {
  ProgramProcess program;
  ASSERT_TRUE(program.Start({TAVREL_BINARY, "--list-midi"}));
  EXPECT_EQ(program.WaitExit(), 0) << program.Errors();
  const std::string out = program.Output();
  const size_t inList = out.find("--midi-in");
  const size_t outList = out.find("--midi-out");
  ASSERT_NE(inList, std::string::npos);
  ASSERT_NE(outList, std::string::npos);
  EXPECT_NE(out.find(peer_.OutName(), inList), std::string::npos) << out;
  EXPECT_NE(out.find(peer_.InName(), outList), std::string::npos) << out;
}

// With no MIDI system at all (no ALSA sequencer, no JACK server) the options
// end cleanly; a JACK client with no server to talk to must not crash.
TEST(RtMidiWithoutServer, NamedPortsEndWithError3AndListingWithStatus1) {
  if (HasAlsaSequencer()) GTEST_SKIP() << "this machine has an ALSA sequencer";
  ScopedEnv server("JACK_DEFAULT_SERVER", ("tavrel-nobody-" + std::to_string(getpid())).c_str());
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;
  };
  const Case cases[] = {
      {{TAVREL_BINARY, "--headless", "--midi-ports"}, 3, kTimeoutText},
      {{TAVREL_BINARY, "--headless", "--midi-in", "keyboard"}, 3, kTimeoutText},
      {{TAVREL_BINARY, "--list-midi"}, 1, ""},
  };
  for (const Case& c : cases) {
    ProgramProcess program;
    ASSERT_TRUE(program.Start(c.args));
    EXPECT_EQ(program.WaitExit(), c.status) << c.args[2];
    EXPECT_EQ(program.Output(), c.out) << c.args[2];
    EXPECT_NE(program.Errors().find("no MIDI system answers"), std::string::npos) << c.args[2];
  }
}

}  // namespace
