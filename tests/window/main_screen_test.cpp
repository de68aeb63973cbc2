/*
 * Drives the main screen through a Session, with clicks, drags and held presses, and checks the
 * result in screen pixels, in the hot zone table and in the bank and selection state. The layout
 * tests wait until the session is idle and then read fixed pixels, where 15 is white and 0 is
 * black. The zone test runs without a session: it fills the shared bank and zone tables directly,
 * so it resets them first. The HeldPress tests count passes of the wait loop to show that it
 * sleeps while a button stays down.
 */
#include "window/main_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/counting_host.h"
#include "driver/session.h"
#include "platform/font.h"
#include "ui/zones.h"
#include "window/keyboard_picture.h"

namespace {

// True when the 8x8 cell at (x, y) shows exactly the glyph of c in white on black.
bool GlyphAt(const Session& s, int x, int y, char c) {
  // The cast keeps codes above 127 from becoming a negative index where plain char is signed.
  const uint8_t* glyph = kFont8x8[static_cast<uint8_t>(c)];
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) {
      // Bit 7 is the leftmost pixel, so 0x80 >> col walks the row from left to right. Unset bits
      // must be black too, so a frame line or leftover text running through the cell fails the
      // match.
      const uint8_t want = (glyph[row] & (0x80 >> col)) ? 15 : 0;
      if (s.Pixel(x + col, y + row) != want) return false;
    }
  return true;
}

struct PixelCase {
  int x, y;
  uint8_t colour;
  const char* what;
};

TEST(MainScreen, FramesAndLinesLieWhereTheLayoutPutsThem) {
  Session s;
  s.WaitIdle();
  // Bank columns repeat every 162 pixels: bank 1 spans x 0 to 152 and bank 4 spans 486 to 638, as
  // 3 * 162 = 486. A header's frame starts 2 pixels inside its column, hence 2 for bank 1 and 164
  // for bank 2.
  const PixelCase cases[] = {
      {1, 1, 15, "menu bar top left"},
      {638, 21, 15, "menu bar bottom right"},
      {0, 0, 0, "outside the menu bar"},
      {639, 22, 0, "outside the menu bar"},
      {0, 30, 15, "bank 1 column top left"},
      {152, 310, 15, "bank 1 column bottom right"},
      {486, 30, 15, "bank 4 column top left"},
      {638, 310, 15, "bank 4 column bottom right"},
      {80, 50, 15, "bank 1 header separator"},
      {2, 32, 15, "current bank header frame"},
      {150, 48, 15, "current bank header frame"},
      {164, 32, 0, "bank 2 header has no frame"},
      {24, 324, 15, "COPY frame"},
      {618, 348, 15, "EDIT frame"},
      {12, 452, 15, "KEEP box 1"},
      {164, 476, 15, "KEEP box 1"},
      {174, 452, 15, "KEEP button 1"},
      {498, 476, 15, "KEEP button 2"},
      {268, 452, 15, "KEEP box 2"},
      {88, 464, 0, "KEEP box 1 starts empty"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports every wrong pixel with its
  // label.
  for (const PixelCase& c : cases)
    EXPECT_EQ(s.Pixel(c.x, c.y), c.colour) << c.what << " at " << c.x << "," << c.y;
}

// Only one letter of each text is compared, which is enough to pin where it is drawn.
TEST(MainScreen, TextsStartAtTheirOrigins) {
  Session s;
  s.WaitIdle();
  EXPECT_TRUE(GlyphAt(s, 10, 8, 'F'));
  EXPECT_TRUE(GlyphAt(s, 114, 8, 'M'));
  EXPECT_TRUE(GlyphAt(s, 218, 8, 'O'));
  EXPECT_TRUE(GlyphAt(s, 594, 8, 'H'));
  EXPECT_TRUE(GlyphAt(s, 42, 333, 'C'));
  EXPECT_TRUE(GlyphAt(s, 234, 333, 'D'));
  EXPECT_TRUE(GlyphAt(s, 570, 333, 'E'));
  EXPECT_TRUE(GlyphAt(s, 192, 461, 'K'));
  EXPECT_TRUE(GlyphAt(s, 450, 461, 'K'));
}

TEST(MainScreen, KeyboardPictureHasItsKeysAndGaps) {
  Session s;
  s.WaitIdle();
  // Within each octave (pitch 126): white key columns and black gaps, above
  // y = 425 (black keys) and below it.
  for (int octave = 0; octave < 4; ++octave) {
    // An octave holds seven white keys 18 pixels apart, each 14 wide with a gap of 4: C covers o +
    // 6 to o + 19 and D starts at o + 24. Black keys and gaps are both colour 0, so above y = 425
    // only the narrower white parts reveal a black key, such as o + 16 to o + 27 for C#.
    const int o = 126 * octave;
    const PixelCase cases[] = {
        {o + 6, 377, 15, "C top left"},
        {o + 15, 400, 15, "C narrowed top"},
        {o + 16, 400, 0, "black key C#"},
        {o + 27, 400, 0, "black key C#"},
        {o + 19, 430, 15, "C full below"},
        {o + 20, 430, 0, "gap C-D"},
        {o + 23, 430, 0, "gap C-D"},
        {o + 24, 430, 15, "D"},
        {o + 28, 400, 15, "D narrowed"},
        {o + 33, 400, 15, "D narrowed"},
        {o + 34, 400, 0, "black key D#"},
        {o + 45, 400, 0, "black key D#"},
        {o + 46, 400, 15, "E narrowed"},
        {o + 55, 380, 15, "E"},
        {o + 56, 380, 0, "E-F gap top"},
        {o + 59, 440, 0, "E-F gap bottom"},
        {o + 60, 380, 15, "F"},
        {o + 69, 400, 15, "F narrowed"},
        {o + 70, 400, 0, "black key F#"},
        {o + 128, 380, 0, "B-C gap"},
        {o + 131, 440, 0, "B-C gap"},
        {o + 127, 380, 15, "B right edge"},
        {o + 114, 430, 15, "B full below"},
        {o + 10, 444, 15, "bottom row"},
        {o + 10, 445, 0, "below the keys"},
    };
    for (const PixelCase& c : cases)
      EXPECT_EQ(s.Pixel(c.x, c.y), c.colour) << c.what << " at " << c.x << "," << c.y;
  }
}

TEST(MainScreen, ZoneCodesFollowTheVoiceOrdinal) {
  ResetZoneTable();
  ResetBanks();
  // Zone codes depend on how many voices each bank holds, so the banks must be filled before
  // RegisterMainZones. The empty bank 2 takes no codes.
  SetBanks({{"a", "b", "c"}, {}, BankNames::value_type(16, "x"), {"last"}});
  ResetZones();
  RegisterMainZones();
  EXPECT_EQ(ZoneCount(), 39);  // the keyboard picture's one zone after the voices
  // Eighteen fixed zones come first, then the voices bank by bank. Bank 3's first voice follows
  // bank 1's three: 18 + 3 + 1 = 22.
  const HotZone row31 = ZoneAt(22);
  EXPECT_EQ(row31.x1, 326);
  EXPECT_EQ(row31.y1, 52);
  EXPECT_EQ(row31.x2, 474);
  EXPECT_EQ(row31.y2, 68);
  const HotZone header3 = ZoneAt(17);
  EXPECT_EQ(header3.x1, 326);
  EXPECT_EQ(header3.y1, 32);
  // Bank 4's only voice comes after 3 + 16 others: 18 + 19 + 1 = 38.
  const HotZone bank4 = ZoneAt(38);
  EXPECT_EQ(bank4.x1, 488);
  EXPECT_EQ(bank4.y1, 52);
  const HotZone keep2 = ZoneAt(14);
  EXPECT_EQ(keep2.x1, 432);
  EXPECT_EQ(keep2.x2, 496);
  EXPECT_EQ(KeyboardPictureZone(), 39);
  // The zone reaches one pixel beyond the keys on each side: they cover x 6 to 505 and y 377 to
  // 444.
  const HotZone picture = ZoneAt(39);
  EXPECT_EQ(picture.x1, 5);
  EXPECT_EQ(picture.y1, 376);
  EXPECT_EQ(picture.x2, 506);
  EXPECT_EQ(picture.y2, 445);
}

TEST(MainScreen, ClickingAHeaderMovesTheFrameAndTheCurrentBank) {
  Session s;
  ShowBanks(s, {{"Piano"}, {}, {"Organ"}});
  s.Click(400, 40);
  s.Park();
  EXPECT_EQ(CurrentBank(), 3);
  EXPECT_EQ(s.Pixel(326, 32), 15);
  // This is the corner where bank 1's header frame stands at start, so a black pixel shows that
  // the frame moved and was not merely added.
  EXPECT_EQ(s.Pixel(2, 32), 0);
  s.Click(400, 40);  // the current one again: still one frame
  s.Park();
  EXPECT_EQ(s.Pixel(326, 32), 15);
  EXPECT_EQ(s.Pixel(2, 32), 0);
}

TEST(MainScreen, BankNamesAndVoiceNamesAreDrawnInTheirRows) {
  Session s;
  s.Run([] {
    SetBanks({{"Piano"}, {}, {"Organ", "Brass"}});
    SetBankFileName(3, "BRASS.480");
    DrawBanks();
  });
  EXPECT_TRUE(GlyphAt(s, 12, 57, 'P'));                 // bank 1 slot 1
  // Row text starts at y = 16 * slot + 41 and 12 pixels into the column; bank 3's column starts at
  // 2 * 162 = 324.
  EXPECT_TRUE(GlyphAt(s, 324 + 12, 16 * 2 + 41, 'B'));  // bank 3 slot 2
  EXPECT_TRUE(GlyphAt(s, 324 + 27, 37, 'B'));           // bank 3 header
  // The seventh character of "BRASS.480", which shows that the extension is drawn as well.
  EXPECT_TRUE(GlyphAt(s, 324 + 27 + 8 * 6, 37, '4'));
}

TEST(MainScreen, SelectingAVoiceLeavesExactlyOneFrame) {
  Session s;
  ShowBanks(s, {{"Piano", "Rhodes"}, {}, {"Organ", "Brass", "Bell", "Bass"}});
  s.Click(400, 16 * 1 + 44);  // bank 3 slot 1: ZoneCode 19
  s.Park();
  EXPECT_EQ(CurrentSelection().bank, 3);
  EXPECT_EQ(CurrentSelection().slot, 1);
  // Selecting a voice also loads it: the edit buffer must match the slot over all kVoiceBytes
  // bytes.
  EXPECT_EQ(0, std::memcmp(EditBuffer().bytes, SlotAt(3, 1).data.bytes, kVoiceBytes));
  EXPECT_EQ(s.Pixel(326, 52), 15);
  s.Click(80, 16 * 2 + 44);  // bank 1 slot 2
  s.Park();
  EXPECT_EQ(CurrentSelection().bank, 1);
  EXPECT_EQ(CurrentSelection().slot, 2);
  // Both the top left and the bottom right corner are checked, so a frame erased only in part
  // fails.
  EXPECT_EQ(s.Pixel(326, 52), 0) << "the old frame is gone";
  EXPECT_EQ(s.Pixel(474, 68), 0);
  EXPECT_EQ(s.Pixel(2, 68), 15);
  EXPECT_EQ(s.Pixel(150, 84), 15);
  EXPECT_TRUE(GlyphAt(s, 324 + 12, 57, 'O')) << "the old row's name is written again";
}

}  // namespace

namespace {

// A press outside every zone, the button held: the wait sleeps until the
// button is let go, as it does for any other press it has nothing to do with.
struct HeldPressCase {
  const char* wait;
  void (*open)(Session& s);
};

// Does nothing, so that the main screen case can share the table's open step with the dialog.
void StayOnTheMainScreen(Session&) {}

void OpenImportQuestion(Session& s) {
  s.MoveTo(20, 10);
  s.Press(20, 10);
  s.WaitIdle();
  // The rows are 16 apart with the first centred at y = 33, and separators count: Import is row 6,
  // so 33 + 16 * 5 = 113.
  s.Press(50, 113);  // File > Import, dragged with the button held
  s.Release(50, 113);
  s.Park();
}

TEST(HeldPress, OutsideEveryZoneTheWaitSleepsUntilTheRelease) {
  const HeldPressCase cases[] = {
      {"the main screen", StayOnTheMainScreen},
      {"a dialog (Import from ?)", OpenImportQuestion},
  };
  for (const HeldPressCase& c : cases) {
    Session s(nullptr, &CountingHost());
    s.WaitIdle();
    c.open(s);
    // Reset once the screen under test is open, so that passes spent opening it don't count; the
    // press itself does.
    gWaitPasses = 0;
    s.Press(639, 479);
    s.WaitIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Fifty passes in 200 ms would be one every 4 ms. A wait that spins instead of sleeping goes
    // far beyond that, while the few passes for the press stay below it.
    EXPECT_LT(gWaitPasses.load(), 50) << c.wait << ": passes while the button was held";
    s.Release(639, 479);
    s.WaitIdle();
    EXPECT_FALSE(s.Ended()) << c.wait;
  }
}

// A press held where the wait follows the pointer over cells (a key of the
// keyboard picture, a voice dragged to a landing), moved once and then held
// still: the wait sleeps as well, until the button is let go.
TEST(HeldPress, OnTheKeysOrDraggingAVoiceTheWaitSleepsUntilTheRelease) {
  struct HeldMoveCase {
    const char* wait;
    int x1, y1, x2, y2;  // pressed at the first point, then held at the second
  };
  // The first drag goes from C's narrowed top to D's full width below the black keys. The second
  // starts on bank 1's first row and ends one column (162) to the right and one row (16) down.
  const HeldMoveCase cases[] = {
      {"the keyboard picture, C then D", 10, 400, 30, 435},
      {"a voice dragged onto bank 2's second row", 76, 60, 238, 76},
  };
  for (const HeldMoveCase& c : cases) {
    Session s(nullptr, &CountingHost());
    ShowBanks(s, {{"a", "b"}, {"x", "y"}});
    s.MoveTo(c.x1, c.y1);
    s.Press(c.x1, c.y1);
    s.WaitIdle();
    s.Press(c.x2, c.y2);
    s.WaitIdle();
    // Reset only after the move has been handled, so the count covers just the time the pointer is
    // held still.
    gWaitPasses = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LT(gWaitPasses.load(), 50) << c.wait << ": passes while the button was held";
    s.Release(c.x2, c.y2);
    s.WaitIdle();
    EXPECT_FALSE(s.Ended()) << c.wait;
  }
}

}  // namespace
