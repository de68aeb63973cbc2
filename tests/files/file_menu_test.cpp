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
#include "files/file_commands.h"
#include "files/file_driver.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "ui/zones.h"

namespace fs = std::filesystem;

namespace {

class FileMenuTest : public testing::Test {
 protected:
  TempDir dir_;
  Session s_;
};

TEST_F(FileMenuTest, TheMenuOpensOnAPressAndShowsItsItems) {
  s_.MoveTo(20, 10);
  s_.Press(20, 10);
  s_.WaitIdle();
  EXPECT_TRUE(ShowsText(11, 28, "Open   F3"));
  EXPECT_TRUE(ShowsText(11, 108, "Import"));
  EXPECT_TRUE(ShowsText(11, 172, "Quit"));
  EXPECT_EQ(s_.Pixel(101, 184), kWhite) << "the box reaches (102, 185)";
  EXPECT_EQ(ZoneCount(), 8);
  s_.Release(300, 300);  // off the menu: nothing chosen
  s_.WaitIdle();
}

TEST_F(FileMenuTest, ReleasingOutsideAnItemChoosesNothing) {
  s_.WaitIdle();
  const uint8_t before = s_.Pixel(60, 100);
  ReleaseFileMenuAt(s_, 300, 200);  // outside the box
  EXPECT_FALSE(SelectorOpen());
  EXPECT_EQ(s_.Pixel(60, 100), before) << "the menu is gone";
  ReleaseFileMenuAt(s_, 50, 33 + 16 * 4);  // the separator under Erase
  EXPECT_FALSE(SelectorOpen());
  EXPECT_FALSE(s_.Ended());
}

TEST_F(FileMenuTest, ImportIsTheFifthItem) {
  ChooseFileItem(s_, FileItem::Import);
  EXPECT_TRUE(ShowsMessage("Import from ?"));
  s_.Click(398, 268);
}

TEST_F(FileMenuTest, QuitEndsTheProgram) {
  testing::internal::CaptureStdout();
  ChooseFileItem(s_, FileItem::Quit);
  EXPECT_EQ(s_.WaitExit(), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Ciao !!!"), std::string::npos);
}

// The keys the File menu shows beside its items do what the items do.
struct MenuKeyCase {
  const char* what;
  uint8_t scanCode;
  const char* selectorTitle;
  const char* name;
  void (*finish)(Session& s);
};

TEST_F(FileMenuTest, TheKeysTheMenuShowsWorkOnTheMainScreen) {
  const MenuKeyCase cases[] = {
      {"F3 opens", kScanF3, "Open", "one.480",
       [](Session&) {
         EXPECT_EQ(BankAt(1).count, 1);
         EXPECT_EQ(BankAt(1).fileName.View(), "one.480");
       }},
      {"F2 saves", kScanF2, "Save", "two.480",
       [](Session&) { EXPECT_EQ(ReadFileBytes("two.480").size(), 48u * 2); }},
      {"Del erases", kScanDelete, "Erase", "three.480",
       [](Session& s) {
         ASSERT_TRUE(ShowsMessage("Delete three.480 ?"));
         ConfirmOk(s);
         EXPECT_FALSE(PathExists("three.480"));
       }},
  };
  WriteFileBytes("one.480", Bytes(48, 0x41));
  WriteFileBytes("three.480", {1});
  for (const MenuKeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    ShowBanks(s_, {{"One", "Two"}});
    s_.Type("ab");  // typed text waits for the next name; the key is taken behind it
    s_.ExtendedKey(c.scanCode);
    s_.WaitIdle();
    ASSERT_TRUE(SelectorOpen());
    EXPECT_TRUE(
        ShowsText(464 - 4 * static_cast<int>(std::strlen(c.selectorTitle)), 167, c.selectorTitle));
    TypeName(s_, c.name);
    AcceptSelector(s_);
    c.finish(s_);
  }
}

TEST_F(FileMenuTest, EraseAsksAndDeletesOnlyOnOk) {
  WriteFileBytes("bank.480", {1});
  ShowBanks(s_, {{"One"}});
  s_.Run([] { SetBankFileName(1, "bank.480"); });
  RunWithName(s_, FileItem::Erase, "bank.480");
  EXPECT_TRUE(ShowsMessage("Delete bank.480 ?"));
  ConfirmCancel(s_);
  EXPECT_TRUE(PathExists("bank.480"));
  RunWithName(s_, FileItem::Erase, "BANK.480");
  ConfirmOk(s_);
  EXPECT_FALSE(PathExists("bank.480"));
  EXPECT_EQ(BankAt(1).count, 1) << "no bank is touched";
  EXPECT_EQ(BankAt(1).fileName.View(), "bank.480");
}

TEST_F(FileMenuTest, EraseOfAFileThatIsNotThereSaysItCannotDelete) {
  RunWithName(s_, FileItem::Erase, "none.480");
  EXPECT_TRUE(ShowsMessage("Cannot delete none.480 !"));
  PressOk(s_);
}

TEST_F(FileMenuTest, ADeleteThatFailsAfterTheQuestionIsReported) {
  WriteFileBytes("soon.480", {1});
  RunWithName(s_, FileItem::Erase, "soon.480");
  ASSERT_TRUE(ShowsMessage("Delete soon.480 ?"));
  fs::remove("soon.480");
  fs::create_directory("soon.480");  // something else now stands under that name
  ConfirmOk(s_);
  EXPECT_TRUE(ShowsMessage("Cannot delete soon.480 !"));
  PressOk(s_);
  EXPECT_TRUE(fs::is_directory("soon.480"));
}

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

class NoTerminalOnInput {
 public:
  NoTerminalOnInput() {
    saved_ = dup(STDIN_FILENO);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    close(null);
  }
  ~NoTerminalOnInput() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }

 private:
  int saved_ = -1;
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

class ShellTest : public FileMenuTest {
 protected:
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

TEST_F(FileMenuTest, WithoutATerminalNoShellIsStarted) {
  NoTerminalOnInput none;
  ScopedEnv comspec("COMSPEC", WriteShell(dir_.path(), "unused", 0).c_str());
  ShowBanks(s_, {{"One"}});
  ChooseFileItem(s_, FileItem::Shell);
  EXPECT_TRUE(ShowsMessage("No terminal to run a shell in !"));
  PressOk(s_);
  EXPECT_FALSE(PathExists("unused.ran"));
  EXPECT_EQ(BankAt(1).count, 1);
}

}  // namespace
