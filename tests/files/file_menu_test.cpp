/*
 * Drives the File menu with simulated presses, drags and keys, then checks the outcome in the
 * screen's pixels and text, in the voice banks and on disk. Each test works in its own temporary
 * directory, which is the process's current one, so plain names such as "bank.480" refer to files
 * there. A command runs from the menu item through the selector to a dialog, and that dialog has
 * to be answered before the next command can start.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/no_terminal.h"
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
  // Declared before the session so that it is constructed first and destroyed last; the session
  // runs and ends while the directory exists.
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
  // Sampled inside the area the menu will cover, so an equal pixel afterwards shows that the
  // screen beneath it was put back.
  const uint8_t before = s_.Pixel(60, 100);
  ReleaseFileMenuAt(s_, 300, 200);  // outside the box
  EXPECT_FALSE(SelectorOpen());
  EXPECT_EQ(s_.Pixel(60, 100), before) << "the menu is gone";
  // Rows are 16 pixels apart: "Open" has its text at y 28 and "Import" at 108, which is row 5
  // counted from 0. Row 4, hit here at y 97, is the separator.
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
  // Capturing has to begin before Quit is chosen, and the text is fetched only after WaitExit,
  // when the farewell has been written.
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
  // Runs after the selector is accepted. A command that leaves a question open must have it
  // answered here, or the next case would start behind a dialog.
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
    // Filled anew for each case: F3 leaves one voice in bank 1, while the save that follows
    // expects two, 96 bytes.
    ShowBanks(s_, {{"One", "Two"}});
    s_.Type("ab");  // typed text waits for the next name; the key is taken behind it
    s_.ExtendedKey(c.scanCode);
    s_.WaitIdle();
    ASSERT_TRUE(SelectorOpen());
    // The title is centred on x 464 at 8 pixels a character, so "Open" starts at 448 and "Erase"
    // at 444.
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
  // Typed in capitals although the file is in lower case: the name is matched without regard to
  // case.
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
  // Swapped while the question is on screen, so the file was there when asked about and only the
  // delete itself can fail. The directory is empty, which a plain remove() would delete too; the
  // last check rules that out.
  fs::remove("soon.480");
  fs::create_directory("soon.480");  // something else now stands under that name
  ConfirmOk(s_);
  EXPECT_TRUE(ShowsMessage("Cannot delete soon.480 !"));
  PressOk(s_);
  EXPECT_TRUE(fs::is_directory("soon.480"));
}

// Writes an executable script that leaves a marker, "<name>.ran", beside itself and exits with the
// given status. The stream is a temporary, closed at the end of its statement, so the script is
// complete before its permissions are set.
std::string WriteShell(const std::string& directory, const std::string& name, int status) {
  const std::string path = directory + "/" + name;
  std::ofstream(path) << "#!/bin/sh\necho ran > \"" << directory << "/" << name << ".ran\"\nexit "
                      << status << "\n";
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

TEST_F(FileMenuTest, WithoutATerminalNoShellIsStarted) {
  NoTerminalOnInput none;
  // COMSPEC names a script that would leave "unused.ran", so the missing marker proves that
  // nothing was started.
  ScopedEnv comspec("COMSPEC", WriteShell(dir_.path(), "unused", 0).c_str());
  ShowBanks(s_, {{"One"}});
  ChooseFileItem(s_, FileItem::Shell);
  EXPECT_TRUE(ShowsMessage("No terminal to run a shell in !"));
  PressOk(s_);
  EXPECT_FALSE(PathExists("unused.ran"));
  EXPECT_EQ(BankAt(1).count, 1);
}

}  // namespace
