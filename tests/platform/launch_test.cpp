/*
 * Launches small shell scripts through RunProgram and checks what comes back: whether the program
 * started, its exit status and the arguments it saw. Scripts are written by relative name and
 * launched by a path under dir_, so the tests rely on TempDir being the working directory.
 */
#include "platform/launch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "driver/temp_dir.h"

namespace fs = std::filesystem;

namespace {

void WriteScript(const std::string& name, const std::string& body) {
  // The temporary stream closes at the end of this statement; a script still open for writing
  // could not be executed.
  std::ofstream(name) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(name, fs::perms::owner_all);
}

class LaunchTest : public testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(LaunchTest, TheExitCodeComesBack) {
  WriteScript("zero", "exit 0");
  WriteScript("three", "exit 3");
  EXPECT_TRUE(RunProgram(dir_.path() + "/zero", "").started);
  EXPECT_EQ(RunProgram(dir_.path() + "/zero", "").status, 0);
  const LaunchResult three = RunProgram(dir_.path() + "/three", "");
  EXPECT_TRUE(three.started);
  EXPECT_EQ(three.status, 3);
}

TEST_F(LaunchTest, AProgramThatCannotBeStartedIsReportedSo) {
  WriteFileBytes("plain", {'x'});  // not executable
  EXPECT_FALSE(RunProgram(dir_.path() + "/missing", "").started);
  EXPECT_FALSE(RunProgram(dir_.path() + "/plain", "").started);
  EXPECT_FALSE(RunProgram(dir_.path(), "").started);
  EXPECT_FALSE(RunProgram("", "").started);
}

TEST_F(LaunchTest, TheCommandLineIsNeverReadByAShell) {
  WriteScript("args", "for a in \"$@\"; do printf '%s|' \"$a\"; done > out");
  ASSERT_TRUE(RunProgram(dir_.path() + "/args", "a;b  $HOME `x` >f").started);
  EXPECT_EQ(ReadFileText("out"), "a;b|$HOME|`x`|>f|");
  EXPECT_FALSE(fs::exists("f"));
  // The redirection empties "out" even when the loop has no arguments; one empty argument would
  // have left a "|".
  ASSERT_TRUE(RunProgram(dir_.path() + "/args", "").started);
  EXPECT_EQ(ReadFileText("out"), "");
}

TEST_F(LaunchTest, TheProgramHasTheSystemsOwnSignalHandling) {
  // The launching program ignores the interrupt key while it waits; the
  // launched one must not inherit that.
  WriteScript("interrupted", "kill -INT $$; exit 0");
  const LaunchResult result = RunProgram(dir_.path() + "/interrupted", "");
  EXPECT_TRUE(result.started);
  // Death by a signal is 0x100 plus its number, beyond the exit codes' 0 to 255.
  EXPECT_EQ(result.status, 0x100 + 2);
}

}  // namespace
