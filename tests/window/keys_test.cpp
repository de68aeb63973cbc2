// Keys as a user types them in the real program: each key is taken by the
// screen it was typed on and never kept for a later one; the menus open by
// click and by keys; the editor's Ctrl+Z and Ctrl+Y step through its own
// edits; the main screen's Ctrl and F keys.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/bank_history.h"
#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/scoped_env.h"
#include "driver/session.h"
#include "driver/temp_dir.h"
#include "editor/screen_probe.h"
#include "files/file_commands.h"
#include "files/file_driver.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "window/menu_driver.h"

namespace {

constexpr int kButtonY = 336;
constexpr int kNameX = 358, kUndoX = 478, kEditX = 584;
constexpr int kFreqUpX = 20, kFreqUpY = 31;  // the modulator's FREQ, upper arrow
constexpr int kDoneX = 601, kDoneY = 453;
constexpr uint8_t kEsc = 27;

std::vector<uint8_t> Screen() {
  const uint8_t* p = SurfacePixels();
  return std::vector<uint8_t>(p, p + kScreenWidth * kScreenHeight);
}

int ModulatorFreq(int bank, int slot) {
  return SlotAt(bank, slot).data.bytes[0] & 0x0F;
}

// Text typed on the main screen, where nothing takes it, is not the next
// NAME's.
TEST(Keys, TextTypedAtTheMainScreenIsNotTheNextNames) {
  Session s;
  ShowBanks(s, {{"Grand Piano"}});
  s.Click(20, 60);  // bank 1, slot 1
  s.Type("xyz");
  s.WaitIdle();
  s.Click(kNameX, kButtonY);
  s.Enter();
  s.WaitIdle();
  EXPECT_EQ(SlotAt(1, 1).name.View(), "Grand Piano");
}

// F3 pressed while a notice waits is not a command once it is answered.
TEST(Keys, AKeyTypedAtANoticeIsNotTheMainScreens) {
  TempDir dir;
  Session s;
  ShowBanks(s, {{"Piano"}});
  s.Click(kUndoX, kButtonY);  // nothing to undo: the notice
  ASSERT_TRUE(ShowsMessage("Nothing to undo !"));
  s.ExtendedKey(kScanF3);
  s.Enter();  // Return answers the notice
  s.Park();
  EXPECT_FALSE(ShowsMessage("Nothing to undo !"));
  EXPECT_FALSE(SelectorOpen()) << "F3 belonged to the notice";
}

// An Esc typed on the main screen does not close the Library screen the
// moment it opens.
TEST(Keys, AnEscTypedAtTheMainScreenLeavesTheLibraryScreenOpen) {
  TempDir dir;
  ScopedEnv data{"XDG_DATA_HOME", (dir.path() + "/data").c_str()};
  Session s;
  ShowBanks(s, {{"Piano"}});
  s.Park();
  const std::vector<uint8_t> before = Screen();
  s.Key(kEsc);
  s.WaitIdle();
  s.MoveTo(330, 10);
  s.Press(330, 10);
  s.Release(330, 33);  // Library > Find...
  s.Park();
  EXPECT_NE(Screen(), before) << "the Library screen stays";
  s.Key(kEsc);
  s.Park();
  EXPECT_EQ(Screen(), before) << "an Esc typed there closes it";
}

// Ctrl+Z and Ctrl+Y in the editor step its own edits; the main screen's
// undo never sees them, so Done keeps what the editor shows.
TEST(Keys, CtrlZAndCtrlYInTheEditorStepItsOwnEdits) {
  const struct {
    const char* keys;  // Z undo, Y redo
    int steps;         // FREQ stored by Done, above the voice's own
  } cases[] = {
      {"", 2}, {"Z", 1}, {"ZZ", 0}, {"ZZZ", 0}, {"ZZY", 1}, {"ZY", 2}, {"ZYY", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Session s;
    ShowBanks(s, {{"Piano"}});
    s.Click(20, 60);
    const int freq = ModulatorFreq(1, 1);
    ASSERT_LE(freq, 13);
    s.Click(kEditX, kButtonY);
    s.Click(kFreqUpX, kFreqUpY);
    s.Click(kFreqUpX, kFreqUpY);
    for (const char* k = c.keys; *k; ++k) {
      s.Key(*k == 'Z' ? kKeyCtrlZ : kKeyCtrlY);
      s.WaitIdle();
    }
    s.Click(kDoneX, kDoneY);
    s.Park();
    EXPECT_EQ(ModulatorFreq(1, 1), freq + c.steps);
    EXPECT_EQ(AnyBankChanged(), c.steps != 0);
  }
}

// The editor's undo also takes back a name typed there.
TEST(Keys, CtrlZInTheEditorTakesBackTheNameTyped) {
  Session s;
  ShowBanks(s, {{"Piano"}});
  s.Click(20, 60);
  s.Click(kEditX, kButtonY);
  s.Click(500, 411);  // the name field
  s.Type("X");
  s.Enter();
  s.Park();
  EXPECT_EQ(ReadTextAt(390, 408, 6), "PianoX");
  s.Key(kKeyCtrlZ);
  s.Park();
  EXPECT_EQ(ReadTextAt(390, 408, 6), "Piano ");
  s.Click(kDoneX, kDoneY);
  s.Park();
  EXPECT_EQ(SlotAt(1, 1).name.View(), "Piano");
}

// Ctrl+O and Ctrl+S open the selector as F3 and F2 do; Esc closes it and
// Return takes its name; F1 opens the help; Ctrl+Q quits.
TEST(Keys, CtrlAndFunctionKeysOfTheMainScreen) {
  TempDir dir;
  Session s;
  ShowBanks(s, {{"One"}});
  s.Key(kKeyCtrlO);
  s.WaitIdle();
  ASSERT_TRUE(SelectorOpen());
  EXPECT_TRUE(ShowsText(464 - 4 * 4, 167, "Open"));
  s.Key(kEsc);
  s.Park();
  EXPECT_FALSE(SelectorOpen()) << "Esc cancels the selector";
  s.Key(kKeyCtrlS);
  s.WaitIdle();
  ASSERT_TRUE(SelectorOpen());
  EXPECT_TRUE(ShowsText(464 - 4 * 4, 167, "Save"));
  TypeName(s, "KEYS.480");
  s.Enter();
  s.Park();
  EXPECT_FALSE(SelectorOpen());
  EXPECT_EQ(ReadFileBytes("KEYS.480").size(), 48u);
  s.ExtendedKey(kScanF1);
  s.Park();
  EXPECT_TRUE(ShowsText(319 - 4 * 10, 52, "Using help"));
  s.Key(kEsc);
  s.Park();
  s.Key(kKeyCtrlQ);
  EXPECT_EQ(s.WaitExit(), 0);
}

// The wheel over an arrow box steps its value as its arrows do, heard and
// kept as any step; on the main screen it does nothing.
TEST(Keys, TheWheelStepsTheEditorValueUnderThePointer) {
  Session s;
  ShowBanks(s, {{"Piano"}});
  s.Wheel(20, 60, -1);  // the main screen: nothing
  s.Click(20, 60);
  const int freq = ModulatorFreq(1, 1);
  ASSERT_LE(freq, 12);
  s.Click(kEditX, kButtonY);
  s.ClearMidiOut();
  s.Wheel(20, 50, 1);  // on FREQ's value, between its arrows
  EXPECT_FALSE(s.MidiOut().empty()) << "heard at once";
  s.Wheel(15, 30, 1);
  s.Wheel(20, 70, 1);
  s.Wheel(20, 50, -1);
  s.Wheel(320, 190, 1);  // on no arrow box
  s.Key(kKeyCtrlZ);      // the wheel's steps are the editor's steps
  s.WaitIdle();
  s.Click(kDoneX, kDoneY);
  s.Park();
  EXPECT_EQ(ModulatorFreq(1, 1), freq + 3);
}

// An arrow held down steps again after a while, on and on, and stops when
// it is let go; a click is one step.
TEST(Keys, AHeldArrowRepeatsUntilItIsLetGo) {
  Session s;
  ShowBanks(s, {{"Piano"}});
  s.Click(20, 60);
  s.Run([] { SlotAt(1, 1).data.bytes[0] &= 0xF0; });  // FREQ 0 to step up from
  s.Click(kEditX, kButtonY);
  s.MoveTo(kFreqUpX, kFreqUpY);
  s.Press(kFreqUpX, kFreqUpY);
  s.WaitIdle();
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  s.Release(kFreqUpX, kFreqUpY);
  s.WaitIdle();
  const std::string shown = ReadTextAt(13, 48, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  s.WaitIdle();
  EXPECT_EQ(ReadTextAt(13, 48, 2), shown) << "no step after the release";
  s.Click(kDoneX, kDoneY);
  s.Park();
  EXPECT_GE(ModulatorFreq(1, 1), 3) << "the press's step and the repeats";
}

// A click on a value, then digits and Return, sets it: brought into its
// range with a word; an empty line or no number leaves it.
TEST(Keys, AValueTypedAfterAClickOnItIsSet) {
  const struct {
    const char* typed;
    int freq;            // stored by Done
    const char* notice;  // nullptr: none
  } cases[] = {
      {"7", 7, nullptr}, {"12", 12, nullptr}, {"99", 15, "FREQ takes 0 to 15 !"},
      {"", 4, nullptr},  {"x1", 4, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Session s;
    ShowBanks(s, {{"Piano"}});
    s.Click(20, 60);
    s.Run([] {
      SlotAt(1, 1).data.bytes[0] = static_cast<uint8_t>((SlotAt(1, 1).data.bytes[0] & 0xF0) | 4);
    });
    s.Click(kEditX, kButtonY);
    s.Click(20, 51);  // FREQ's value, between its arrows
    s.Type(c.typed);
    s.Enter();
    s.Park();
    if (c.notice) {
      EXPECT_TRUE(ShowsMessage(c.notice));
      s.Enter();
      s.Park();
    }
    EXPECT_EQ(ReadTextAt(13, 48, 2), (c.freq < 10 ? "0" : "") + std::to_string(c.freq));
    s.Click(kDoneX, kDoneY);
    s.Park();
    EXPECT_EQ(ModulatorFreq(1, 1), c.freq);
  }
}

// ---- Menus by click and by keys ---------------------------------------------

constexpr int kOptionsX = 230, kMidiX = 120;
constexpr int kKeepBackupRow = 2;

bool OptionsMenuOpen(const Session& s) {
  return s.Pixel(208, 23) == 15 && s.Pixel(324, 23) == 15;
}
bool MidiMenuOpen(const Session& s) {
  return s.Pixel(104, 23) == 15;
}

TEST(Keys, AClickOpensAMenuAndASecondClickChooses) {
  Session s;
  s.WaitIdle();
  ASSERT_FALSE(KeepBackupOn());
  s.Click(kOptionsX, 10);
  s.Park();
  EXPECT_TRUE(OptionsMenuOpen(s)) << "open after the click, the pointer off it";
  s.Click(kOptionsX, MenuRowCentreY(kKeepBackupRow));
  s.Park();
  EXPECT_TRUE(KeepBackupOn());
  EXPECT_FALSE(OptionsMenuOpen(s));
}

TEST(Keys, MovingAlongTheBarOpensTheNextMenu) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "clicked");
    Session s;
    s.WaitIdle();
    s.MoveTo(kMidiX, 10);
    s.Press(kMidiX, 10);
    if (!held) s.Release(kMidiX, 10);
    s.WaitIdle();
    EXPECT_TRUE(MidiMenuOpen(s));
    if (held)
      s.Press(kOptionsX, 10);  // dragged there
    else
      s.MoveTo(kOptionsX, 10);
    s.WaitIdle();
    EXPECT_TRUE(OptionsMenuOpen(s));
    EXPECT_EQ(s.Pixel(104, 23), 0) << "the Midi menu is closed";
    if (held) {
      s.Release(kOptionsX, MenuRowCentreY(kKeepBackupRow));
    } else {
      s.Click(kOptionsX, MenuRowCentreY(kKeepBackupRow));
    }
    s.Park();
    EXPECT_TRUE(KeepBackupOn());
  }
}

TEST(Keys, TheKeysOfAnOpenMenu) {
  const struct {
    const char* what;
    std::vector<uint8_t> scans;  // extended keys, then Return (0 for Esc)
    bool keepBackup;
  } cases[] = {
      {"Down, Down, Return", {kScanDown, kScanDown, 13}, true},
      {"Up goes round to the last", {kScanUp, kScanUp, kScanUp, kScanUp, kScanUp, 13}, true},
      {"Esc closes", {kScanDown, kScanDown, kEsc}, false},
      {"Right, Left, Down, Down", {kScanRight, kScanLeft, kScanDown, kScanDown, 13}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.WaitIdle();
    s.Click(kOptionsX, 10);
    s.Park();
    for (const uint8_t k : c.scans) {
      if (k == 13 || k == kEsc)
        s.Key(k);
      else
        s.ExtendedKey(k);
      s.WaitIdle();
    }
    s.Park();
    EXPECT_FALSE(OptionsMenuOpen(s));
    EXPECT_EQ(KeepBackupOn(), c.keepBackup);
  }
}

TEST(Keys, F10OpensTheFileMenuForTheKeys) {
  Session s;
  s.WaitIdle();
  s.ExtendedKey(kScanF10);
  s.WaitIdle();
  EXPECT_TRUE(ShowsText(11, 28, "Open   F3"));
  s.ExtendedKey(kScanRight);
  s.WaitIdle();
  EXPECT_TRUE(MidiMenuOpen(s));
  s.Key(kEsc);
  s.Park();
  EXPECT_FALSE(MidiMenuOpen(s));
  EXPECT_FALSE(s.Ended());
}

}  // namespace
