// MIDI ports changed while the program runs, through a JACK server of the
// test's own: a port picked in the Ports popup takes the bytes at once; a
// port in use that vanishes is told once and connected again by name when
// it comes back; a server that goes away and comes back gets the program's
// ports again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/real_ports.h"
#include "driver/banks.h"
#include "driver/midi_bytes.h"
#include "driver/scoped_env.h"
#include "driver/session.h"
#include "driver/temp_dir.h"
#include "files/file_driver.h"
#include "instrument/virtual_instrument.h"
#include "platform/rtmidi/rtmidi_port.h"
#include "platform/rtmidi_jack.h"
#include "state/midi_ports.h"
#include "window/menu_driver.h"
#include "window/port_popup.h"

namespace {

constexpr char kFirst[] = "tavrel first synth";
constexpr char kSecond[] = "tavrel second synth";
const char kLost[] = "Error 3 - Timeout error,";  // the message's first 24 characters

bool HasAlsaSequencer() {
  return access("/dev/snd/seq", R_OK | W_OK) == 0;
}

// The Ports popup's row (from 1) of an output: the built-in instrument first.
int OutputRow(const std::string& name) {
  std::vector<std::string> ins, outs;
  if (!ListMidiPortNames(ins, outs)) return -1;
  const auto at = std::find(outs.begin(), outs.end(), name);
  return at == outs.end() ? -1 : static_cast<int>(at - outs.begin()) + 2;
}

bool MessageStarts(const std::string& start) {
  for (int x = 189; x + 8 * static_cast<int>(start.size()) <= 446; ++x)
    if (ShowsText(x, 230, start)) return true;
  return false;
}

class PortsThroughJack : public testing::Test {
 protected:
  void SetUp() override {
    if (!JackServer::Installed()) GTEST_SKIP() << "jackd is not installed";
    if (HasAlsaSequencer()) GTEST_SKIP() << "the program takes the ALSA sequencer here, not JACK";
    ASSERT_TRUE(server_.Start()) << "jackd did not answer";
    first_ = std::make_unique<JackPeer>();
    ASSERT_TRUE(first_->Open(kFirst));
  }
  void TearDown() override {
    CloseMidiPorts();
    SetMpuPort(&kVirtualInstrumentPort);
    SetMidiPortService(nullptr);
  }
  // The program with its MIDI out on the peer's in port.
  void StartOn(JackPeer& peer) {
    ASSERT_TRUE(OpenMidiPorts({"", peer.InName(), false}));
    session_ = std::make_unique<Session>(&kRtMidiPort);
    const std::string out = peer.InName();
    session_->Run([out] {
      SetMidiPortService(&kRealMidiPorts);
      NoteMidiPortsInUse("", out);
    });
    ASSERT_TRUE(peer.WaitInConnected());
    EXPECT_EQ(Hex(peer.WaitReceived(4)), Hex({0xC1, 0x65, 0xC2, 0x66}));
    ShowBanks(*session_, {{"Piano", "Organ"}});
    peer.ClearReceived();
  }
  Bytes Audition(int slot) { return Message(TestVoice(slot), 0) + Bytes{0xC0, 0x64}; }
  void ClickVoice(int slot) {
    session_->Click(80, 16 * slot + 44);
    session_->Park();
  }

  JackServer server_;
  std::unique_ptr<JackPeer> first_;
  std::unique_ptr<Session> session_;
};

TEST_F(PortsThroughJack, APortPickedInThePopupTakesTheBytesAtOnce) {
  JackPeer second;
  ASSERT_TRUE(second.Open(kSecond));
  ASSERT_NO_FATAL_FAILURE(StartOn(*first_));
  ClickVoice(1);
  EXPECT_EQ(Hex(first_->WaitReceived(Audition(1).size())), Hex(Audition(1)));
  first_->ClearReceived();

  ChooseMenuRow(*session_, MenuTitle::Midi, 1);
  const int row = OutputRow(second.InName());
  ASSERT_GT(row, 1) << "the second synth is listed";
  EXPECT_TRUE(ShowsText(340, 108 + 16 * (row - 1), second.InName().substr(0, 28)));
  session_->Click(360, 108 + 16 * (row - 1) + 4);
  session_->Key(27);
  session_->Park();
  EXPECT_EQ(MidiOutInUse(), second.InName());
  ASSERT_TRUE(second.WaitInConnected());
  EXPECT_EQ(Hex(second.WaitReceived(4)), Hex({0xC1, 0x65, 0xC2, 0x66})) << "the new port starts";
  ClickVoice(2);
  EXPECT_EQ(Hex(second.WaitReceived(4 + Audition(2).size())),
            Hex(Bytes{0xC1, 0x65, 0xC2, 0x66} + Audition(2)));
  EXPECT_TRUE(first_->Received().empty()) << "nothing more to the old port";
}

TEST_F(PortsThroughJack, AVanishedPortIsToldOnceAndConnectedAgainWhenItComesBack) {
  ASSERT_NO_FATAL_FAILURE(StartOn(*first_));
  first_.reset();  // the synthesizer's client goes away
  bool told = false;
  for (int attempt = 0; attempt < 20 && !told; ++attempt) {
    usleep(100000);
    ClickVoice(1 + attempt % 2);
    told = MessageStarts(kLost);
  }
  ASSERT_TRUE(told) << "the user is told the port stopped answering";
  PressOk(*session_);
  ClickVoice(2);
  EXPECT_FALSE(MessageStarts(kLost)) << "told once";

  first_ = std::make_unique<JackPeer>();
  ASSERT_TRUE(first_->Open(kFirst));
  ASSERT_TRUE(first_->WaitInConnected()) << "connected again by name";
  bool heard = false;
  for (int attempt = 0; attempt < 20 && !heard; ++attempt) {
    first_->ClearReceived();
    ClickVoice(1);
    heard = first_->WaitReceived(Audition(1).size(), 500).size() >= Audition(1).size();
  }
  EXPECT_TRUE(heard) << "an audition reaches the port that came back";
  EXPECT_TRUE(session_->Ended() == false);
}

TEST_F(PortsThroughJack, AServerThatComesBackGetsTheProgramsPortsAgain) {
  ASSERT_NO_FATAL_FAILURE(StartOn(*first_));
  first_.reset();  // the peer's client dies with the server
  ASSERT_TRUE(server_.Restart());
  bool told = false;
  for (int attempt = 0; attempt < 20 && !told; ++attempt) {
    usleep(100000);
    ClickVoice(1);
    told = MessageStarts(kLost);
  }
  if (told) PressOk(*session_);
  first_ = std::make_unique<JackPeer>();
  ASSERT_TRUE(first_->Open(kFirst));
  bool heard = false;
  for (int attempt = 0; attempt < 40 && !heard; ++attempt) {
    first_->ClearReceived();
    ClickVoice(2);
    if (MessageStarts(kLost)) PressOk(*session_);
    heard = first_->WaitReceived(Audition(2).size(), 250).size() >= Audition(2).size();
  }
  EXPECT_TRUE(heard) << "the program's out port came back and was connected by name";
}

// With the server gone, None and the built-in instrument are still there to
// fall back on, each column on its own: a pick in one column leaves the
// other column's port as it was, and neither needs the server.
TEST_F(PortsThroughJack, WithTheServerGoneEachColumnFallsBackOnItsOwn) {
  ASSERT_TRUE(OpenMidiPorts({first_->OutName(), first_->InName(), false}));
  session_ = std::make_unique<Session>(&kRtMidiPort);
  const std::string in = first_->OutName(), out = first_->InName();
  session_->Run([in, out] {
    SetMidiPortService(&kRealMidiPorts);
    NoteMidiPortsInUse(in, out);
  });
  ASSERT_TRUE(first_->WaitConnected());
  ShowBanks(*session_, {{"Piano", "Organ"}});
  first_.reset();
  server_.Kill();
  usleep(300000);  // the program hears that the server went away

  constexpr int kInX = 80, kOutX = 340;
  const struct {
    int x;
    const char* picked;
    const char* inUse;
    const char* outUse;
  } steps[] = {
      {kOutX, kBuiltInOutput, nullptr, kBuiltInOutput},
      {kInX, "None", "", kBuiltInOutput},
  };
  for (const auto& step : steps) {
    ChooseMenuRow(*session_, MenuTitle::Midi, 1);
    session_->Click(step.x, 108 + 4);  // the column's first row
    session_->Key(27);
    session_->Park();
    EXPECT_FALSE(MessageStarts("Cannot open")) << step.picked;
    EXPECT_EQ(MidiInInUse(), step.inUse ? step.inUse : in) << step.picked;
    EXPECT_EQ(MidiOutInUse(), step.outUse) << step.picked;
  }
  ClearVirtualInstrumentLog();
  ClickVoice(2);
  EXPECT_EQ(Hex(VirtualInstrumentReceived()), Hex(Audition(2))) << "the instrument plays";
  EXPECT_FALSE(session_->Ended());
}

// The program's own ports (--midi-ports) and the server gone: the built-in
// instrument and None can be chosen, in either order, and the instrument
// plays.
TEST_F(PortsThroughJack, WithTheServerGoneUnderTheOwnPortsEitherColumnFallsBack) {
  constexpr int kInX = 80, kOutX = 340;
  for (const int first : {kOutX, kInX}) {
    SCOPED_TRACE(first == kOutX ? "the instrument first" : "None first");
    if (first == kInX) {
      ASSERT_TRUE(server_.Restart());
    }
    ASSERT_TRUE(OpenMidiPorts({"", "", true}));
    session_ = std::make_unique<Session>(&kRtMidiPort);
    session_->Run([] {
      SetMidiPortService(&kRealMidiPorts);
      NoteMidiPortsInUse(kOwnInClient, kOwnOutClient, true);
    });
    ShowBanks(*session_, {{"Piano", "Organ"}});
    first_.reset();
    server_.Kill();
    usleep(300000);  // the program hears that the server went away
    for (const int x : {first, first == kOutX ? kInX : kOutX}) {
      ChooseMenuRow(*session_, MenuTitle::Midi, 1);
      session_->Click(x, 108 + 4);  // the column's first row
      session_->Key(27);
      session_->Park();
      EXPECT_FALSE(MessageStarts("Cannot open")) << x;
      EXPECT_EQ(MidiOutInUse(), kBuiltInOutput) << x;
    }
    EXPECT_EQ(MidiInInUse(), "");
    ClearVirtualInstrumentLog();
    ClickVoice(2);
    EXPECT_EQ(Hex(VirtualInstrumentReceived()), Hex(Audition(2))) << "the instrument plays";
    session_.reset();
    CloseMidiPorts();
    SetMpuPort(&kVirtualInstrumentPort);
  }
}

// A real MIDI in playing the built-in instrument: the thru's bytes reach it.
TEST_F(PortsThroughJack, AKeyboardOnARealPortPlaysTheBuiltInInstrument) {
  ASSERT_NO_FATAL_FAILURE(StartOn(*first_));
  const std::string in = first_->OutName();
  bool connected = false;
  session_->Run([&] {
    connected = kRealMidiPorts.connect(in, kBuiltInOutput);
    if (connected) {
      NoteMidiPortsInUse(in, kBuiltInOutput);
      RestartMidiInterface();
    }
  });
  ASSERT_TRUE(connected);
  ClearVirtualInstrumentLog();
  first_->Send({0x90, 0x3C, 0x64});
  Bytes got;
  for (int waited = 0; waited < 5000 && got.size() < 3; waited += 10) {
    usleep(10000);
    got = VirtualInstrumentReceived();
  }
  EXPECT_EQ(Hex(got), Hex({0x90, 0x3C, 0x64}));
  EXPECT_TRUE(first_->Received().empty()) << "nothing goes to the port any more";
}

// The ports the options file names are opened at start-up, unless the
// command line names ports of its own.
TEST_F(PortsThroughJack, TheOptionsFilesPortsAreOpenedAtStartUp) {
  TempDir dir;
  ASSERT_EQ(mkdir("tavrel", 0755), 0);
  {
    std::ofstream file("tavrel/options");
    file << "midi-out = " << first_->InName() << "\n";
  }
  ScopedEnv config("XDG_CONFIG_HOME", dir.path().c_str());
  ProgramProcess program;
  ASSERT_TRUE(program.Start({TAVREL_BINARY, "--headless"}));
  EXPECT_EQ(Hex(first_->WaitReceived(4)), Hex({0xC1, 0x65, 0xC2, 0x66})) << program.Errors();
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitExit(), 0);
  first_->ClearReceived();
  ProgramProcess overruled;
  ASSERT_TRUE(overruled.Start({TAVREL_BINARY, "--headless", "--midi-ports"}));
  usleep(500000);
  overruled.Signal(SIGTERM);
  EXPECT_EQ(overruled.WaitExit(), 0);
  EXPECT_TRUE(first_->Received().empty()) << "the command line wins";
}

}  // namespace
