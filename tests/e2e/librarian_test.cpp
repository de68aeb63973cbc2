// The librarian in a real window: COPY, MOVE, drag and drop, UNDO with the
// keys, the unsaved marks, the quit question and the session after a kill.
#include <signal.h>
#include <sys/stat.h>

#include "e2e/user.h"

namespace {

// Points to click on the COPY, MOVE and UNDO buttons, in window pixels; they stand in one row, so
// one y serves the three.
constexpr int kCopyX = 58, kMoveX = 158, kUndoX = 478, kButtonY = 336;

class Librarian : public User {
 protected:
  // Waits for the last of the three voices, so a test starts with rows 1 to 3 of bank 1 drawn, the
  // other banks empty and the Open as the one step to undo.
  void OpenThree() {
    WriteBytes("ABC.480", BankFileBytes({{"Alpha", PatternVoice(1)},
                                         {"Beta", PatternVoice(2)},
                                         {"Gamma", PatternVoice(3)}}));
    Launch();
    OpenBank("ABC.480");
    Park();
    WaitForText(RowX(1), RowY(3), "Gamma");
  }
  // Bank columns are 162 pixels apart: bank 3 is clicked at x = 162 * 2 + 75 = 399, and the pixel
  // at (326, 32) is white once that bank is current. Waiting for it keeps a following COPY or MOVE
  // from going to the bank that was current before.
  void ClickHeader(int bank) {
    Click(162 * (bank - 1) + 75, 40);
    Park();
    WaitForColour(162 * (bank - 1) + 2, 32, 15);
  }
  // The row shows the name and nothing after it.
  ScreenImage WaitForRow(int bank, int slot, const std::string& name) {
    return WaitForText(RowX(bank), RowY(slot), name + "  ");
  }
  ScreenImage WaitForEmptyRow(int bank, int slot) {
    return WaitForText(RowX(bank), RowY(slot), "     ");
  }
  // OK to the quit question: the window goes with the dialog.
  void QuitWithOk() {
    WaitForMessage("Quit and lose changes ?");
    Click(243, 268);
  }
  static bool PathExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }
};

TEST_F(Librarian, CopyMoveAndUndoWithTheButtonsAndTheKeys) {
  OpenThree();
  SelectVoice(1, 2);
  ClickHeader(2);
  Click(kCopyX, kButtonY);
  Park();
  ScreenImage s = WaitForRow(2, 1, "Beta");
  EXPECT_TRUE(s.TextAt(RowX(1), RowY(2), "Beta")) << "COPY leaves the original";
  EXPECT_TRUE(s.TextAt(HeaderX(2), 37, "* ")) << "an unnamed changed bank shows the mark alone";
  EXPECT_TRUE(s.TextAt(HeaderX(1), 37, "ABC.480 ")) << "bank 1 is as opened";

  // Bank 2 stays the target although the selected voice is in bank 1, so MOVE puts Gamma behind
  // the copied Beta, in row 2.
  SelectVoice(1, 3);
  Click(kMoveX, kButtonY);
  Park();
  s = WaitForRow(2, 2, "Gamma");
  EXPECT_TRUE(s.TextAt(RowX(1), RowY(3), "     ")) << "the gap closes";
  EXPECT_TRUE(s.TextAt(HeaderX(1), 37, "ABC.480*"));

  // One undo step covers both banks: Gamma returns to bank 1 and leaves bank 2. Ctrl+Shift+Z and
  // Ctrl+Y are both tried as redo, which leaves the MOVE done again when the button takes over.
  Key("ctrl+z");
  WaitForRow(1, 3, "Gamma");
  WaitForEmptyRow(2, 2);
  Key("ctrl+shift+z");
  WaitForRow(2, 2, "Gamma");
  Key("ctrl+z");
  WaitForEmptyRow(2, 2);
  Key("ctrl+y");
  WaitForRow(2, 2, "Gamma");
  Click(kUndoX, kButtonY);
  Click(kUndoX, kButtonY);
  Park();
  // The first click took back the MOVE, the second the COPY. Row 1 of bank 2 empties with the
  // second, so waiting for it covers both.
  s = WaitForEmptyRow(2, 1);
  EXPECT_TRUE(s.TextAt(RowX(1), RowY(3), "Gamma"));
  EXPECT_TRUE(s.TextAt(HeaderX(1), 37, "ABC.480 ")) << "undone back to the file: no mark";
  EXPECT_TRUE(s.TextAt(HeaderX(2), 37, " ")) << "nor here";
  Click(kUndoX, kButtonY);  // the Open was a step too
  Park();
  s = WaitForEmptyRow(1, 1);
  EXPECT_TRUE(s.TextAt(HeaderX(1), 37, "* "));
  Click(kUndoX, kButtonY);
  AcknowledgeMessage("Nothing to undo !");
}

TEST_F(Librarian, DragAndDropMovesAndCopiesWithCtrl) {
  OpenThree();
  // Alpha onto an empty row of the empty bank 2: it lands in its first row.
  Press(RowX(1) + 40, RowY(1) + 3);
  MoveTo(162 + 76, RowY(5) + 3);
  // The bar over the top line of bank 2's first row: where Alpha lands.
  WaitFor([](const ScreenImage& i) { return i.Colour(162 + 76, 16 + 36) == 15; },
          "the landing bar in bank 2");
  Release(162 + 76, RowY(5) + 3);
  Park();
  ScreenImage s = WaitForRow(2, 1, "Alpha");
  EXPECT_TRUE(s.TextAt(RowX(1), RowY(1), "Beta")) << "the gap closes";
  EXPECT_EQ(s.Colour(162 + 76, 16 + 36), 15) << "the selection followed it";
  // Bar and selection both whiten y = 52, so the line above, y = 51, tells them apart.
  EXPECT_EQ(s.Colour(162 + 76, 16 + 35), 0) << "and the bar is gone";

  // Gamma, with Ctrl at the release, before Alpha: a copy.
  Press(RowX(1) + 40, RowY(2) + 3);
  MoveTo(162 + 76, RowY(1) + 3);
  // Ctrl goes down after the drag has begun, so its state at the release decides. It stays down
  // until the copy shows, so that the drop is handled with the key still held.
  KeyDown("ctrl");
  Release(162 + 76, RowY(1) + 3);
  Park();
  s = WaitForRow(2, 1, "Gamma");
  KeyUp("ctrl");
  EXPECT_TRUE(s.TextAt(RowX(2), RowY(2), "Alpha"));
  EXPECT_TRUE(s.TextAt(RowX(1), RowY(2), "Gamma")) << "the original stays";

  // Let go over its own row: nothing changes.
  Press(RowX(1) + 40, RowY(1) + 3);
  MoveTo(RowX(1) + 50, RowY(1) + 4);
  Release(RowX(1) + 50, RowY(1) + 4);
  Park();
  s = WaitForRow(1, 1, "Beta");
  EXPECT_TRUE(s.TextAt(RowX(1), RowY(2), "Gamma"));
  EXPECT_TRUE(s.TextAt(RowX(2), RowY(2), "Alpha"));
}

TEST_F(Librarian, QuitFromTheMenuAsksWhileABankIsUnsaved) {
  OpenThree();
  SelectVoice(1, 1);
  // No header was clicked, so bank 1 is its own target and the copy lands in its first empty row,
  // 4.
  Click(kCopyX, kButtonY);
  Park();
  WaitForRow(1, 4, "Alpha");
  ASSERT_TRUE(PathExists(SessionFile())) << "written after the change";
  ChooseFromFileMenu(FileItem::kQuit);
  ConfirmCancel("Quit and lose changes ?");
  EXPECT_TRUE(Running());
  ChooseFromFileMenu(FileItem::kQuit);
  QuitWithOk();
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(StandardOutput(), "Ciao !!!\n");
  EXPECT_FALSE(PathExists(SessionFile())) << "a quit on purpose leaves nothing";
}

TEST_F(Librarian, TheCloseButtonAsksWhileABankIsUnsavedAndQuitsAtOnceOtherwise) {
  OpenThree();
  SelectVoice(1, 1);
  Click(kCopyX, kButtonY);
  Park();
  WaitForRow(1, 4, "Alpha");
  PressCloseButton();
  ConfirmCancel("Quit and lose changes ?");
  EXPECT_TRUE(Running());
  Key("ctrl+z");
  // The undo must have taken effect before the close, or bank 1 would still count as changed and
  // the question would come.
  WaitForEmptyRow(1, 4);
  PressCloseButton();  // nothing unsaved now
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(StandardOutput(), "Ciao !!!\n");
}

TEST_F(Librarian, TheCloseButtonQuitsWhenAnsweredOk) {
  OpenThree();
  SelectVoice(1, 2);
  // Moved within its own bank, Beta goes to the end: Alpha, Gamma, Beta.
  Click(kMoveX, kButtonY);
  Park();
  WaitForRow(1, 3, "Beta");
  PressCloseButton();
  QuitWithOk();
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_FALSE(PathExists(SessionFile()));
}

TEST_F(Librarian, ASessionKilledIsOfferedBackAndACleanQuitOffersNone) {
  OpenThree();
  SelectVoice(1, 2);
  Click(208, 464);  // KEEP 1
  WaitForText(88 - 16, 461, "Beta");
  ClickHeader(3);
  Click(kCopyX, kButtonY);
  Park();
  WaitForRow(3, 1, "Beta");
  // SIGKILL cannot be caught, so whatever comes back after the next Launch was on disk before it.
  // The status follows the shell's convention: 128 + 9 = 137.
  Signal(SIGKILL);
  EXPECT_EQ(WaitExit(), 128 + SIGKILL);

  Launch();
  ConfirmOk("Restore last session ?");
  Park();
  ScreenImage s = WaitForRow(3, 1, "Beta");
  EXPECT_TRUE(s.TextAt(RowX(1), RowY(3), "Gamma"));
  EXPECT_TRUE(s.TextAt(HeaderX(1), 37, "ABC.480 ")) << "bank 1 was saved as it is";
  EXPECT_TRUE(s.TextAt(HeaderX(3), 37, "* "));
  EXPECT_TRUE(s.TextAt(88 - 16, 461, "Beta")) << "the KEEP box";
  EXPECT_EQ(s.Colour(2 * 162 + 2, 32), 15) << "bank 3 is current";
  EXPECT_EQ(s.Colour(2, 16 * 2 + 36), 15) << "Beta is selected";

  // SIGTERM asks nobody and keeps the session too.
  Signal(SIGTERM);
  EXPECT_EQ(WaitExit(), 0);
  Launch();
  ConfirmOk("Restore last session ?");
  Park();
  WaitForRow(3, 1, "Beta");
  // Bank 3 is still unsaved after two restores, hence the question. The OK discards the session,
  // which the last Launch relies on.
  ChooseFromFileMenu(FileItem::kQuit);
  QuitWithOk();
  EXPECT_EQ(WaitExit(), 0);

  Launch();
  EXPECT_FALSE(MessageAppears("Restore last session ?", 1500));
  Park();
  WaitForEmptyRow(1, 1);
}

}  // namespace
