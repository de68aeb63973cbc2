// The File menu's Shell on POSIX: the shell a variable names, or the
// system's, run in the terminal standard input is (a pseudo-terminal here).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/scoped_env.h"
#include "driver/temp_dir.h"
#include "editor/screen_probe.h"
#include "files/file_driver.h"
#include "platform/host.h"
#include "platform/surface.h"

namespace fs = std::filesystem;

namespace {

// The process's standard input is a terminal while it lives; what is written
// to it is what a user types.
class TerminalOnInput {
 public:
  TerminalOnInput() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    const int terminal = open(ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(terminal, 0);
    saved_ = dup(STDIN_FILENO);
    dup2(terminal, STDIN_FILENO);
    close(terminal);
  }
  ~TerminalOnInput() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    close(master_);
  }
  void Type(const std::string& text) {
    EXPECT_EQ(write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

 private:
  int master_ = -1, saved_ = -1;
};

std::string WriteShell(const std::string& directory, const std::string& name, int status) {
  const std::string path = directory + "/" + name;
  std::ofstream(path) << "#!/bin/sh\necho ran > \"" << directory << "/" << name << ".ran\"\nexit "
                      << status << "\n";
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

// Every main-screen fact that the shell must not change, plus bank 1 current.
void ExpectMainScreenBackWithBanks() {
  EXPECT_TRUE(HostWindowOpen());
  EXPECT_EQ(GetPixel(1, 1), kWhite) << "menu bar";
  EXPECT_EQ(GetPixel(2, 32), kWhite) << "bank 1 is current again";
  EXPECT_EQ(CurrentBank(), 1);
  EXPECT_EQ(BankAt(1).count, 1);
  EXPECT_EQ(BankAt(3).count, 2);
  EXPECT_EQ(RowsShown(3), (std::vector<std::string>{"Kept", "Also kept"}));
  EXPECT_FALSE(ShowsMessage("Error 2 - Cannot find"));
}

class ShellTest : public testing::Test {
 protected:
  TempDir dir_;
  Session s_;
  void SetUp() override {
    ShowBanks(s_, {{"One"}, {}, {"Kept", "Also kept"}});
    s_.Click(2 * 162 + 75, 40);  // bank 3 current
  }
  TerminalOnInput terminal_;
  ScopedEnv noComspec_{"COMSPEC", nullptr};
};

TEST_F(ShellTest, AShellThatEndsWellBringsTheMainScreenBack) {
  ScopedEnv comspec("COMSPEC", WriteShell(dir_.path(), "good", 0).c_str());
  ChooseFileItem(s_, FileItem::Shell);
  EXPECT_TRUE(PathExists("good.ran"));
  ExpectMainScreenBackWithBanks();
  s_.Click(162 + 75, 40);  // the main loop goes on
  EXPECT_EQ(CurrentBank(), 2);
}

TEST_F(ShellTest, AShellsExitStatusIsNotAnError) {
  ScopedEnv comspec("COMSPEC", WriteShell(dir_.path(), "failing", 1).c_str());
  ChooseFileItem(s_, FileItem::Shell);
  EXPECT_TRUE(PathExists("failing.ran"));
  EXPECT_FALSE(s_.Ended());
  ExpectMainScreenBackWithBanks();
}

TEST_F(ShellTest, WithoutComspecTheShellVariableNamesTheShell) {
  ScopedEnv lower("comspec", "/no/such/shell");  // not the name that is looked for
  ScopedEnv shell("SHELL", WriteShell(dir_.path(), "login", 0).c_str());
  ChooseFileItem(s_, FileItem::Shell);
  EXPECT_TRUE(PathExists("login.ran"));
  ExpectMainScreenBackWithBanks();
}

TEST_F(ShellTest, WithNeitherVariableTheSystemShellRunsInTheTerminal) {
  ScopedEnv shell("SHELL", nullptr);
  terminal_.Type("echo ran > system.ran; exit 7\n");
  ChooseFileItem(s_, FileItem::Shell);
  EXPECT_TRUE(PathExists("system.ran"));
  ExpectMainScreenBackWithBanks();
}

// The message names the shell that was tried, whichever variable named it;
// a long name shows its end.
TEST_F(ShellTest, AShellThatCannotBeStartedIsReportedAndTheProgramGoesOn) {
  const struct {
    const char *comspec, *shell;
    const char* shown;  // the message's second line
  } cases[] = {
      {"/no/such/shell", "/bin/sh", "/no/such/shell"},
      {nullptr, "/bin/nosh", "/bin/nosh"},
      {"/a/very/long/directory/name/for/a/shell/nosh", nullptr, "~irectory/name/for/a/shell/nosh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    ScopedEnv comspec("COMSPEC", c.comspec);
    ScopedEnv shell("SHELL", c.shell);
    ChooseFileItem(s_, FileItem::Shell);
    // On one line where it fits, else the name on the second.
    EXPECT_TRUE(ShowsMessage(std::string("Error 2 - Cannot find ") + c.shown) ||
                (ShowsText(317 - 4 * 21, 230, "Error 2 - Cannot find") &&
                 ShowsText(317 - 4 * static_cast<int>(std::strlen(c.shown)), 240, c.shown)));
    PressOk(s_);
    EXPECT_FALSE(s_.Ended());
    EXPECT_EQ(BankAt(3).count, 2);
    EXPECT_EQ(RowsShown(3), (std::vector<std::string>{"Kept", "Also kept"}));
    EXPECT_TRUE(HostWindowOpen());
  }
}

}  // namespace
