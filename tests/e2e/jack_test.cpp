// The program in its window on its own JACK ports (--midi-ports, JACK's
// dummy backend), a peer on the other side: the bytes of an audition and of
// both KEEPs, then a keyboard on channel 5 split onto channels 2 and 3 by the
// thru, and a keyboard on channel 1 passed unchanged.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/byte_strings.h"
#include "e2e/user.h"
#include "explore/evolve.h"
#include "library/library.h"
#include "library/scan.h"
#include "platform/rtmidi_jack.h"

namespace {

constexpr char kOwnIn[] = "Tavrel in:Tavrel";
constexpr char kOwnOut[] = "Tavrel out:Tavrel";

class Jack : public User {
 protected:
  void SetUp() override {
    User::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!JackServer::Installed()) GTEST_SKIP() << "jackd is not installed";
    if (access("/dev/snd/seq", R_OK | W_OK) == 0)
      GTEST_SKIP() << "the program takes the ALSA sequencer here, not JACK";
    ASSERT_TRUE(server_.Start()) << "jackd did not answer";
    ASSERT_TRUE(peer_.Open("e2e_keyboard"));
  }

  void LaunchOnJack(const std::vector<std::string>& more = {}) {
    LaunchOptions options;
    options.args = {"--midi-ports"};
    options.args.insert(options.args.end(), more.begin(), more.end());
    Launch(options);  // JACK_DEFAULT_SERVER names our server
    ASSERT_TRUE(peer_.ConnectBothWays(kOwnIn, kOwnOut));
  }

  JackServer server_;
  JackPeer peer_;
};

TEST_F(Jack, AuditionKeepAndTheSplitPlayedFromMidiIn) {
  WriteBytes("START.480", BankFileBytes({{"Alpha", PatternVoice(1)},
                                         {"Beta", PatternVoice(2)},
                                         {"Gamma", PatternVoice(3)}}));
  ASSERT_NO_FATAL_FAILURE(LaunchOnJack());
  OpenBank("START.480");
  peer_.ClearReceived();

  SelectVoice(1, 2);
  const Bytes audition = VoiceMessage(PatternVoice(2), 0) + Bytes{0xC0, 0x64};
  EXPECT_EQ(Hex(peer_.WaitReceived(audition.size())), Hex(audition)) << "the audition";

  peer_.ClearReceived();
  SelectVoice(1, 3);
  Click(200, 464);  // KEEP 1
  const Bytes keep1 = VoiceMessage(PatternVoice(3), 0) + Bytes{0xC0, 0x64} +
                      Bytes{0xC0, 0x64, 0xC1, 0x65, 0xC2, 0x66} + VoiceMessage(PatternVoice(3), 1);
  EXPECT_EQ(Hex(peer_.WaitReceived(keep1.size())), Hex(keep1)) << "select, then KEEP 1";
  Park();
  WaitForText(256 - 168 - 4 * 5, 461, "Gamma");

  peer_.ClearReceived();
  SelectVoice(1, 1);
  Click(460, 464);  // KEEP 2
  const Bytes keep2 = VoiceMessage(PatternVoice(1), 0) + Bytes{0xC0, 0x64} +
                      Bytes{0xC0, 0x64, 0xC1, 0x65, 0xC2, 0x66} + VoiceMessage(PatternVoice(1), 2);
  EXPECT_EQ(Hex(peer_.WaitReceived(keep2.size())), Hex(keep2)) << "select, then KEEP 2";
  Park();
  WaitForText(512 - 168 - 4 * 5, 461, "Alpha");

  // A keyboard on channel 5: notes below 60 to channel 2 (KEEP 1's voice),
  // from 60 up to channel 3 (KEEP 2's), each note on behind an FE.
  peer_.ClearReceived();
  peer_.Send({0x94, 0x3C, 0x64});
  peer_.Send({0x94, 0x34, 0x5A});
  peer_.Send({0x84, 0x34, 0x00});  // its note off goes where the note on went
  peer_.Send({0x90, 0x3C, 0x40});  // channel 1 passes unchanged
  const Bytes thru = {0xFE, 0x92, 0x3C, 0x64, 0xFE, 0x91, 0x34, 0x5A,
                      0xFE, 0x81, 0x34, 0x00, 0x90, 0x3C, 0x40};
  EXPECT_EQ(Hex(peer_.WaitReceived(thru.size())), Hex(thru)) << "the thru";

  ChooseFromFileMenu(FileItem::kQuit);
  EXPECT_EQ(WaitExit(), 0);
  // Shutdown: the reset command goes to the interface, not on the wire.
  EXPECT_EQ(Hex(peer_.Received()), Hex(thru));
}

// Voice > Evolve... in the window: bank 2 filled with children of the
// selected voice (the first heard, as the same seed draws it here), a click
// on a child heard at the port, two children marked breeding the next round
// into bank 3, and UNDO putting both banks back.
TEST_F(Jack, EvolveFillsABankAChildIsHeardMarkedAndBredAndUndoPutsItBack) {
  constexpr uint64_t kSeed = 9;
  WriteBytes("START.480", BankFileBytes({{"Alpha", PatternVoice(1)}, {"Beta", PatternVoice(2)}}));
  ASSERT_NO_FATAL_FAILURE(LaunchOnJack({"--seed", std::to_string(kSeed)}));
  OpenBank("START.480");
  SelectVoice(1, 1);

  VoiceSlot parent{};
  parent.name.Assign("Alpha");
  const VoiceBytes alpha = PatternVoice(1);
  std::copy(alpha.begin(), alpha.end(), parent.data.bytes);
  EvolveRequest request;
  request.parents = &parent;
  request.parentCount = 1;
  ExploreRng rng(kSeed);
  VoiceSlot children[kEvolveChildren];
  ASSERT_TRUE(EvolveChildren(request, rng, children));
  auto heard = [&](int child) {
    VoiceBytes bytes;
    std::copy(children[child - 1].data.bytes, children[child - 1].data.bytes + kVoiceBytes,
              bytes.begin());
    return VoiceMessage(bytes, 0) + Bytes{0xC0, 0x64};
  };

  // The Voice menu hangs under its title; Evolve is its fifth row.
  auto chooseVoiceItem = [&](int row) {
    Press(440, 10);
    WaitForText(426, 28, "Init voice");
    const int y = 33 + 16 * (row - 1);
    MoveTo(460, y);
    WaitForColour(420, y, 15);
    Release(460, y);
  };
  auto evolveInto = [&](int bank) {
    chooseVoiceItem(5);
    WaitForText(76, 160, "Fill bank:");
    Click(90 + 38 * (bank - 1), 182);
    Click(256, 310);
    Park();
  };
  peer_.ClearReceived();
  evolveInto(2);
  ScreenImage s = WaitForText(RowX(2), RowY(16), "Alpha 1.16");
  EXPECT_TRUE(s.TextAt(RowX(2), RowY(1), "Alpha 1.01"));
  EXPECT_EQ(Hex(peer_.WaitReceived(heard(1).size())), Hex(heard(1))) << "child 1 heard";

  peer_.ClearReceived();
  SelectVoice(2, 3);
  EXPECT_EQ(Hex(peer_.WaitReceived(heard(3).size())), Hex(heard(3))) << "a click on child 3";
  chooseVoiceItem(6);  // Mark parent
  Park();
  WaitForText(RowX(2) - 8, RowY(3), "\x04");
  SelectVoice(2, 5);
  chooseVoiceItem(6);
  Park();
  WaitForText(RowX(2) - 8, RowY(5), "\x04");

  evolveInto(3);
  s = WaitForText(RowX(3), RowY(16), "Alpha 2.16");
  EXPECT_TRUE(s.TextAt(RowX(2) - 8, RowY(3), " ")) << "the marks were used";
  EXPECT_TRUE(s.TextAt(RowX(2), RowY(3), "Alpha 1.03"));

  Click(478, 336);  // UNDO
  Park();
  WaitForText(RowX(3), RowY(1), "          ");
  Click(478, 336);
  Park();
  s = WaitForText(RowX(2), RowY(1), "          ");
  EXPECT_TRUE(s.TextAt(RowX(1), RowY(1), "Alpha"));
  EXPECT_TRUE(s.TextAt(HeaderX(1), 37, "START.480 ")) << "as opened";
  ChooseFromFileMenu(FileItem::kQuit);
  if (MessageAppears("Quit and lose changes ?", 2000)) ConfirmOk("Quit and lose changes ?");
  EXPECT_EQ(WaitExit(), 0);
}

}  // namespace

namespace {

// Our own child processes named jackd (the test's server).
std::vector<pid_t> OurJackServers() {
  std::vector<pid_t> pids;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* e = readdir(proc)) {
      const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
      std::string line;
      std::getline(stat, line);
      const size_t close = line.rfind(')');
      if (close == std::string::npos || line.find("(jackd)") == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      char state;
      pid_t parent;
      rest >> state >> parent;
      if (parent == getpid()) pids.push_back(pid);
    }
    closedir(proc);
  }
  return pids;
}

// The interface goes away while the program runs (the JACK server ends):
// the program goes on, tells the user once, and the banks can still be saved.
TEST_F(Jack, AnInterfaceThatGoesAwayMidRunLosesNothing) {
  const std::vector<BankVoice> voices = {{"One", PatternVoice(1)}, {"Two", PatternVoice(2)}};
  WriteBytes("A.480", BankFileBytes(voices));
  ASSERT_NO_FATAL_FAILURE(LaunchOnJack());
  OpenBank("A.480");
  SelectVoice(1, 1);
  const std::vector<pid_t> servers = OurJackServers();
  ASSERT_EQ(servers.size(), 1u);
  kill(servers[0], SIGKILL);
  // JACK tells the program of its server's end a moment later; from then on
  // the interface does not answer, and the next command that sends meets
  // the time-out: the user is told once, after that command.
  const std::string lost = "Error 3 - Timeout error, problems with your MPU";
  bool told = false;
  for (int attempt = 0; attempt < 10 && !told; ++attempt) {
    SelectVoice(1, 2 - attempt % 2);  // an audition with nowhere to go
    told = MessageAppears(lost, 4000);
  }
  ASSERT_TRUE(told) << "the user is told that the interface stopped answering";
  AcknowledgeMessage(lost);
  Click(200, 464);  // a KEEP: its bytes are dropped, and the user was told once already
  Park();
  ASSERT_TRUE(Running());
  ChooseFromFileMenu(FileItem::kSave);
  SelectorChoose("Save", "B.480");
  WaitUntil([&] { return ReadBytes("B.480") == BankFileBytes(voices); }, "B.480 saved");
  ChooseFromFileMenu(FileItem::kQuit);
  EXPECT_EQ(WaitExit(), 0);
}

// The server gone under the program's own ports: Midi > Ports still
// chooses the built-in instrument, and About says it is the MIDI out.
TEST_F(Jack, AfterTheServerStopsThePortsFallBackToTheBuiltInInstrument) {
  ASSERT_NO_FATAL_FAILURE(LaunchOnJack());
  Park();
  const std::vector<pid_t> servers = OurJackServers();
  ASSERT_EQ(servers.size(), 1u);
  kill(servers[0], SIGKILL);
  auto choose = [&](int titleX, int textX, const std::string& first, int row) {
    Press(titleX, 10);
    WaitForText(textX, 28, first);
    const int x = std::min(titleX, 580);
    MoveTo(x, 33 + 16 * (row - 1));
    Release(x, 33 + 16 * (row - 1));
    Park();
  };
  choose(120, 114, "Ports...", 1);
  WaitForText(72, 90, "MIDI in:");
  Click(360, 112);  // Built-in instrument
  Park();
  EXPECT_FALSE(MessageAppears("Cannot open Built-in instrument !", 1000));
  Key("Escape");
  Park();
  choose(600, 532, "Using help", 4);  // About Tavrel
  const ScreenImage about = WaitForText(136, 214, "Licence: see the README");
  EXPECT_TRUE(about.TextAt(136, 250, "MIDI out: Built-in instrument"));
  Click(300, 250);
  Park();
  ChooseFromFileMenu(FileItem::kQuit);
  EXPECT_EQ(WaitExit(), 0);
}

}  // namespace

// The Library screen in the window: Library > Find..., a name typed, a click
// on a result heard at the port, TAKE appending it to the current bank, Esc
// back to the main screen, and UNDO taking it out again.
TEST_F(Jack, LibraryFindAuditionTakeAndUndo) {
  WriteBytes("START.480", BankFileBytes({{"Alpha", PatternVoice(1)}}));
  std::filesystem::create_directories(PathOf("voices"));
  WriteBytes("voices/PADS.480",
             BankFileBytes({{"Zq Warm", PatternVoice(7)}, {"Other", PatternVoice(8)}}));
  {
    // The program's own library, scanned before it starts.
    Library library;
    ASSERT_TRUE(OpenLibrary({WorkDir() + "/.local/share/tavrel/library.sqlite"}, library));
    ScanRequest request;
    request.folders = {{PathOf("voices")}};
    request.features = false;
    ScanProgress progress;
    ASSERT_FALSE(ScanFolders(*library.catalogue, request, progress).failed);
  }
  ASSERT_NO_FATAL_FAILURE(LaunchOnJack());
  OpenBank("START.480");
  Press(330, 10);
  WaitForText(314, 28, "Find...");
  MoveTo(340, 33);
  WaitForColour(308, 33, 15);
  Release(340, 33);
  WaitForText(10, 8, "Library: Find");
  Click(300, 38);
  Type("zq");
  Key("Return");
  WaitForText(24, 62, "Zq Warm");  // after the favourite's star column
  peer_.ClearReceived();
  Click(100, 64);
  const Bytes audition = VoiceMessage(PatternVoice(7), 0) + Bytes{0xC0, 0x64};
  EXPECT_EQ(Hex(peer_.WaitReceived(audition.size())), Hex(audition)) << "a click on the result";
  Click(68, 452);
  WaitForText(16, 404, "Zq Warm taken into bank 1");
  Key("Escape");
  WaitForText(RowX(1), RowY(2), "Zq Warm");
  Click(478, 336);  // UNDO
  Park();
  WaitForText(RowX(1), RowY(2), "       ");
}
