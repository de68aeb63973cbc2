// The main screen's menus and dialogs in a real window: what a press shows,
// and that the screen comes back exactly as it was.
#include "e2e/user.h"

namespace {

using MainScreen = Desktop;

// For Options the frame's left is 208, so the box starts at 207 and its text at 207 + 11 = 218.
struct MenuCase {
  const char* title;
  int pressX;
  int firstItemX;  // the first item's text: 11 pixels right of the box
  const char* firstItem;
  int boxLeft, boxRight, boxBottom;  // the frame, one pixel inside the box
};

TEST_F(MainScreen, OptionsAndHelpMenusShowWhileHeldAndPutTheScreenBack) {
  const MenuCase menus[] = {
      {"Options", 230, 218, "Recorder...", 208, 372, 152},
      {"Help", 600, 532, "Using help", 522, 638, 88},  // hung left to stay on the screen
  };
  Launch();
  Park();
  const ScreenImage before = WaitForColour(27, 327, 0);
  for (const MenuCase& m : menus) {
    SCOPED_TRACE(m.title);
    Press(m.pressX, 10);
    const ScreenImage open = WaitForText(m.firstItemX, 28, m.firstItem);
    EXPECT_EQ(open.Colour(m.boxLeft, 23), 15) << "frame, top left";
    EXPECT_EQ(open.Colour(m.boxLeft, m.boxBottom), 15) << "frame, bottom left";
    EXPECT_EQ(open.Colour(m.boxRight, m.boxBottom), 15) << "frame, bottom right";
    EXPECT_EQ(open.Colour(m.boxRight, 60), 15) << "frame, right side";
    Release(m.pressX, 10);  // a click on the title: the menu stays for a second click
    Park();
    EXPECT_EQ(Shot().Colour(m.boxLeft, 23), 15) << "still open";
    Key("Escape");
    WaitForScreen(before, std::string("the screen under the ") + m.title + " menu");
  }
}

struct NoSelectionCase {
  const char* button;
  int x, y;
};

TEST_F(MainScreen, VoiceCommandsWithoutASelectionSayNoSoundSelected) {
  const NoSelectionCase buttons[] = {
      {"DELETE", 250, 336}, {"NAME", 350, 336}, {"KEEP 1", 200, 464},
      {"KEEP 2", 460, 464}, {"EDIT", 580, 336},
  };
  Launch();
  Park();
  const ScreenImage before = WaitForColour(27, 327, 0);
  for (const NoSelectionCase& b : buttons) {
    SCOPED_TRACE(b.button);
    Click(b.x, b.y);
    // 19 characters, centred in the box: x = 317 - 4 * 19.
    const ScreenImage box = WaitForText(241, 230, "No sound selected !");
    EXPECT_TRUE(box.TextAt(309, 265, "OK"));
    EXPECT_EQ(box.Colour(189, 216), 15) << "dialog frame";
    // The middle of OK: its two 8-pixel letters start at x = 309 and meet at 317.
    Click(317, 268);
    Park();
    WaitForScreen(before, std::string("the screen after the message of ") + b.button);
  }
}

using VoiceCommands = User;

TEST_F(VoiceCommands, DeleteAsksAndClosesTheGap) {
  WriteBytes("ABC.480", BankFileBytes({{"Alpha", PatternVoice(1)},
                                       {"Beta", PatternVoice(2)},
                                       {"Gamma", PatternVoice(3)}}));
  Launch();
  OpenBank("ABC.480");
  SelectVoice(1, 2);
  Click(250, 336);
  ConfirmCancel("Delete 'Beta' ?");
  Park();
  WaitForText(RowX(1), RowY(2), "Beta");
  // No new SelectVoice: the cancelled question has to leave Beta selected as well as in place.
  Click(250, 336);
  ConfirmOk("Delete 'Beta' ?");
  Park();
  const ScreenImage s = WaitForText(RowX(1), RowY(2), "Gamma");
  EXPECT_TRUE(s.TextAt(RowX(1), RowY(1), "Alpha"));
  // Looks for white ink inside row 3, y = 85 to 99, where Gamma's name would still show if it had
  // been copied up and not moved.
  EXPECT_EQ(s.CountColour(3, 16 * 3 + 37, 149, 16 * 3 + 51, 15), 0) << "row 3 is empty now";
  // The top line of row 2 is white while that row is selected; Gamma must not inherit Beta's
  // selection.
  EXPECT_EQ(s.Colour(2, 16 * 2 + 36), 0) << "no voice is selected";
}

}  // namespace

namespace {

// No sound device: the main screen says so right of the keyboard picture,
// and where MIDI goes, as soon as the open on the sound thread has failed.
TEST_F(MainScreen, NoSoundDeviceIsToldOnTheMainScreen) {
  LaunchOptions options;
  options.env = {"SDL_AUDIODRIVER=no-such-driver"};
  Launch(options);  // no input after it: the failed open's own wake draws it
  const ScreenImage shown = WaitForText(514, 376, "No sound device");
  EXPECT_TRUE(shown.TextAt(514, 388, "MIDI out:"));
  EXPECT_TRUE(shown.TextAt(514, 400, "built-in, mute"));
  EXPECT_NE(StandardError().find("the built-in instrument stays silent"), std::string::npos)
      << StandardError();
}

}  // namespace
