// The Midi, Options and Help menus in a real window: the options file read at
// start-up and written by the menu, the check marks, the help pages and the
// screen they give back.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/user.h"

namespace {

constexpr int kOptionsX = 230, kHelpX = 600;
// Rows are 16 pixels high and the first one's text begins at y = 28, so 33 lies inside its
// letters; row 4 is at 33 + 48 = 81.
int MenuRowY(int row) {
  return 33 + 16 * (row - 1);
}
// A byte above 127; TextAt converts it to unsigned before using it as an index into the font.
constexpr char kCheckMark[] = "\xFB";

class MenusTest : public User {
 protected:
  std::string OptionsPath() const { return WorkDir() + "/.config/tavrel/options"; }
  void WriteOptions(const std::string& text) const {
    std::filesystem::create_directories(WorkDir() + "/.config/tavrel");
    std::ofstream(OptionsPath()) << text;
  }
  std::string ReadOptions() const {
    std::ifstream in(OptionsPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Presses on the title, waits for the menu, drags to the row, releases.
  void ChooseRow(int titleX, int menuTextX, const std::string& firstItem, int row) {
    Press(titleX, 10);
    WaitForText(menuTextX, 28, firstItem);
    const int x = std::min(titleX, 580);  // on the Help menu's rows
    MoveTo(x, MenuRowY(row));
    Release(x, MenuRowY(row));
  }
  void ChooseOption(int row) { ChooseRow(kOptionsX, 218, "Recorder...", row); }
};

TEST_F(MenusTest, TheOptionsFileIsReadAtStartAndADamagedLineIsToldOnce) {
  WriteOptions("keep-backup = on\nthis line is damaged\nmidi-thru = off\nshade = blue\n");
  Launch();
  Park();
  Press(kOptionsX, 10);
  const ScreenImage menu = WaitForText(218, 28, "Recorder...");
  // The marks stand in the 8 pixels before the item texts, x = 210 to 217; items 2 and 3 are at y
  // = 28 + 16 and 28 + 32.
  EXPECT_TRUE(menu.TextAt(210, 44, kCheckMark)) << "Keep backup is on";
  EXPECT_TRUE(menu.TextAt(210, 60, " ")) << "Midi thru is off";
  Release(kOptionsX, 10);
  const std::string said = StandardError();
  EXPECT_NE(said.find("line 2 skipped"), std::string::npos) << said;
  EXPECT_NE(said.find("line 4 skipped: unknown key \"shade\""), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
}

TEST_F(MenusTest, StartupDirAndSaveOptionsSurviveARestart) {
  std::filesystem::create_directories(WorkDir() + "/banks");
  WriteBytes("banks/IN.480", BankFileBytes({{"Inside", PatternVoice(1)}}));
  Launch();
  Park();
  // Into banks through the file selector, a bank opened there: the selector
  // stays where the name was taken.
  ChooseFromFileMenu(FileItem::kOpen);
  WaitForSelector("Open");
  WaitForText(290, 182, "[banks]");
  Click(344, 185);
  WaitForText(150, 166, "IN.480");
  Click(170, 169);
  AcceptSelector();
  Park();
  ChooseOption(4);  // Startup dir
  AcknowledgeMessage("Starts here from now on.");
  ChooseOption(2);  // Keep backup
  ChooseOption(6);  // Save options
  Park();
  // The program writes the file in its own time after the menu choice, so the test polls for it.
  WaitUntil([&] { return ReadOptions().find("keep-backup = on") != std::string::npos; },
            "the options file");
  // The path is stored absolute with symbolic links resolved, so the expected text goes through
  // canonical too.
  EXPECT_NE(ReadOptions().find("startup-dir = \"" + std::filesystem::canonical(WorkDir()).string() +
                               "/banks\"\n"),
            std::string::npos)
      << ReadOptions();
  ChooseFromFileMenu(FileItem::kQuit);
  // Opening a bank leaves it unchanged, so no quit question comes. The second Launch needs the
  // first run ended, hence ASSERT.
  ASSERT_EQ(WaitExit(), 0);
  Launch();
  Park();
  Press(kOptionsX, 10);
  const ScreenImage menu = WaitForText(218, 28, "Recorder...");
  EXPECT_TRUE(menu.TextAt(210, 44, kCheckMark)) << "Keep backup came back";
  Release(kOptionsX, 10);
  Park();
  // The file selector starts in banks: IN.480 is listed at once.
  ChooseFromFileMenu(FileItem::kOpen);
  WaitForSelector("Open");
  WaitForText(150, 166, "IN.480");
  CancelSelector();
}

TEST_F(MenusTest, HelpPagesTurnAndEscGivesTheScreenBack) {
  Launch();
  Park();
  const ScreenImage before = WaitForColour(27, 327, 0);
  ChooseRow(kHelpX, 532, "Using help", 1);
  Park();
  WaitForText(279, 52, "Using help");
  Click(320, 410);  // Next
  Park();
  WaitForText(275, 52, "Main screen");
  Key("Escape");
  WaitForScreen(before, "the screen under the help pages");
  ChooseRow(kHelpX, 532, "Using help", 4);  // About Tavrel
  Park();
  const ScreenImage about = WaitForText(136, 214, "Licence: see the README");
  EXPECT_TRUE(about.TextAt(136, 250, "MIDI out: Built-in instrument"));
  Click(300, 250);
  Park();
  WaitForScreen(before, "the screen under the About box");
}

TEST_F(MenusTest, TheMidiMenuAndTheRecorderShowAndPutTheScreenBack) {
  Launch();
  Park();
  const ScreenImage before = WaitForColour(27, 327, 0);
  Press(120, 10);
  const ScreenImage menu = WaitForText(114, 28, "Ports...");
  EXPECT_TRUE(menu.TextAt(114, 44, "Resend keeps"));
  EXPECT_TRUE(menu.TextAt(114, 60, "All notes off"));
  EXPECT_EQ(menu.Colour(104, 23), 15) << "the frame";
  Release(120, 10);  // a click: open for a second click, which Esc spares
  Park();
  Key("Escape");
  WaitForScreen(before, "the screen under the Midi menu");
  ChooseRow(120, 114, "Ports...", 1);
  Park();
  const ScreenImage ports = WaitForText(72, 90, "MIDI in:");
  EXPECT_TRUE(ports.TextAt(340, 108, "Built-in instrument"));
  EXPECT_TRUE(ports.TextAt(324, 108, kCheckMark)) << "in use";
  Key("Escape");
  WaitForScreen(before, "the screen under the Ports popup");
  ChooseOption(1);
  Park();
  const ScreenImage recorder = WaitForText(287, 132, "Recorder");
  EXPECT_TRUE(recorder.TextAt(180, 183, "Record"));
  EXPECT_TRUE(recorder.TextAt(184, 236, kCheckMark)) << "the note, on the built-in instrument";
  Click(320, 320);  // Close
  Park();
  WaitForScreen(before, "the screen under the recorder");
}

}  // namespace
