// Launching on Windows: the shell the File menu runs (%COMSPEC%, cmd.exe)
// starts, and its exit code comes back (the counterpart of the POSIX
// scripts' test); the command line's words reach it as they are written.
#include "platform/launch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "driver/temp_dir.h"

namespace {

std::string Shell() {
  const char* comspec = std::getenv("COMSPEC");
  return comspec ? comspec : "";
}

TEST(WindowsLaunch, TheShellsExitCodeComesBack) {
  ASSERT_FALSE(Shell().empty()) << "no %COMSPEC%";
  for (const int code : {0, 3, 255}) {
    const LaunchResult result = RunProgram(Shell(), "/c exit " + std::to_string(code));
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.status, code);
  }
  EXPECT_FALSE(RunProgram("C:/no/such/shell.exe", "/c exit 0").started);
}

TEST(WindowsLaunch, TheCommandLineReachesTheProgramAsWritten) {
  TempDir dir;
  // The words go whole to the shell started, which alone reads the ">".
  ASSERT_TRUE(RunProgram(Shell(), "/c echo a;b \"c d\">out.txt").started);
  EXPECT_EQ(ReadFileText("out.txt"), "a;b \"c d\"\r\n");
}

}  // namespace
