#include <gtest/gtest.h>

#include <vector>

#include "app/main_loop.h"
#include "core/fatal.h"
#include "driver/session.h"
#include "platform/host.h"
#include "ui/zones.h"

namespace {

TEST(Startup, QuitRequestFromOutsideRunsTheShutdown) {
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
  s.ClearMidiOut();
  s.MidiIn({0x90, 0x3C, 0x64});
  s.WaitIdle();
  EXPECT_EQ(s.MidiOut(), (std::vector<uint8_t>{0x90, 0x3C, 0x64}));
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
  for (const FatalCase& c : cases) EXPECT_STREQ(FatalMessage(c.code), c.message);
}

}  // namespace
