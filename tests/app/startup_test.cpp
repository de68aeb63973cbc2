/*
 * Runs the whole program in a Session and checks how it starts, passes MIDI through and shuts
 * down, with a separate check of the fatal messages. The directories a start looks at are prepared
 * before its Session is made, and the tests wait for the program to be idle before they look at
 * banks or MIDI output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/bank_history.h"
#include "core/fatal.h"
#include "core/voice_bank.h"
#include "driver/scoped_env.h"
#include "driver/session.h"
#include "driver/state_home.h"
#include "driver/temp_dir.h"
#include "files/file_driver.h"
#include "platform/host.h"
#include "ui/zones.h"
#include "window/main_loop.h"

namespace {

TEST(Startup, QuitRequestFromOutsideRunsTheShutdown) {
  // Capturing begins before the program starts, and WaitExit returns before the text is fetched,
  // so the farewell is already in it.
  testing::internal::CaptureStdout();
  Session s;
  s.WaitIdle();
  HostRequestQuit();
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Ciao !!!\n"), std::string::npos);
}

// The waits of a fresh run poll nothing until the program installs the thru.
TEST(Startup, TheProgramKeepsTheThruRunningInEveryWait) {
  Session s([] {
    ResetZoneTable();
    TavrelMain();
  });
  s.WaitIdle();
  // Drops what the start itself sent, so only the echoed note-on is compared.
  s.ClearMidiOut();
  s.MidiIn({0x90, 0x3C, 0x64});
  s.WaitIdle();
  EXPECT_EQ(s.MidiOut(), (std::vector<uint8_t>{0x90, 0x3C, 0x64}));
}

// ---- The first start ---------------------------------------------------------

const char* const kExampleBanks[kBankCount] = {"keys.480", "organs.480", "ensemble.480",
                                               "basslead.480"};

// What a start finds: the program's state directory, an options file.
struct FirstStartCase {
  const char* what;
  bool stateDirectory, optionsFile;
  bool examplesOpened;
};

TEST(Startup, TheVeryFirstStartOpensTheExampleBanksAndNoLaterOne) {
  const FirstStartCase cases[] = {
      {"neither: the first start", false, false, true},
      {"the state directory", true, false, false},
      {"an options file", false, true, false},
  };
  for (const FirstStartCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir config;
    // An empty configuration directory of the test's own keeps the user's real options out of the
    // result.
    ScopedEnv configHome("XDG_CONFIG_HOME", config.path().c_str());
    if (c.optionsFile) {
      std::filesystem::create_directory(config.path() + "/tavrel");
      WriteFileBytes(config.path() + "/tavrel/options", {'#', '\n'});
    }
    SharedStateHome home;
    const std::string stateDirectory = home.path() + "/tavrel";
    // This remove deletes only an empty directory and throws on a full one.
    if (!c.stateDirectory) std::filesystem::remove(stateDirectory);
    {
      // The inner scope ends this run before the second one starts on the same directories.
      Session s;
      s.WaitIdle();
      for (int b = 1; b <= kBankCount; ++b) {
        SCOPED_TRACE(b);
        if (!c.examplesOpened) {
          EXPECT_EQ(BankAt(b).count, 0);
          EXPECT_EQ(HeaderShown(b), "");
          continue;
        }
        const Bytes file =
            ReadFileBytes(std::string(TAVREL_SOURCE_DIR) + "/data/banks/" + kExampleBanks[b - 1]);
        ASSERT_GE(file.size(), 48u);
        // A record takes 48 bytes and a bank holds at most 16: a 480-byte file gives 10 voices, a
        // 960-byte one 16 rather than 20.
        EXPECT_EQ(BankAt(b).count, std::min<size_t>(16, file.size() / 48));
        const std::string firstName(file.begin(), file.begin() + 16);
        // A name shorter than its 16 bytes ends at the first NUL; with no NUL, find gives npos and
        // substr keeps all 16.
        EXPECT_EQ(SlotAt(b, 1).name.View(), firstName.substr(0, firstName.find('\0')));
        EXPECT_EQ(HeaderShown(b), kExampleBanks[b - 1]) << "as opened: no unsaved mark";
        EXPECT_FALSE(BankChanged(b));
      }
      EXPECT_FALSE(UndoBankStep()) << "the banks are the history's start";
      if (c.examplesOpened) {
        EXPECT_TRUE(std::filesystem::is_directory(stateDirectory)) << "the start is remembered";
      }
    }
    // The second start must open nothing in each case, even where the first opened the examples.
    Session again;
    again.WaitIdle();
    for (int b = 1; b <= kBankCount; ++b) EXPECT_EQ(BankAt(b).count, 0) << "a later start";
  }
}

struct FatalCase {
  int code;
  const char* message;
};

TEST(Fatal, EachCodeHasItsMessage) {
  const FatalCase cases[] = {
      {1, "Error 1 - Sorry this version only works on Vga"},
      {2, "Error 2 - Cannot find COMMAND.COM"},
      {3, "Error 3 - Timeout error, problems with your MPU"},
      {5, "Error 6 - Too much icons"},
  };
  // Compares the text, not the pointers.
  for (const FatalCase& c : cases) EXPECT_STREQ(FatalMessage(c.code), c.message);
}

}  // namespace
