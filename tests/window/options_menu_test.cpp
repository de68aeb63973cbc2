// The Options menu through the whole program: its switches and their check
// marks, Keep backup on Save and Export, the thru switched off, the start-up
// directory and the options file surviving a restart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/scoped_env.h"
#include "driver/session.h"
#include "driver/temp_dir.h"
#include "files/file_commands.h"
#include "files/file_driver.h"
#include "midi/split_thru.h"
#include "state/audition.h"
#include "state/midi_ports.h"
#include "state/settings.h"
#include "ui/zones.h"
#include "window/main_loop.h"
#include "window/menu_driver.h"
#include "window/recorder.h"

namespace {

constexpr uint8_t kCheckMark = 0xFB;
constexpr int kMarkX = 210;  // the menu's x + 3, where an item's space stands
int MarkY(int row) {
  return 28 + 16 * (row - 1);
}

enum OptionsRow {
  kRecorder = 1,
  kKeepBackup = 2,
  kMidiThru = 3,
  kStartupDir = 4,
  kSaveOptions = 6,
  kInvertedSelection = 8
};

std::string OptionsPath() {
  return std::string(std::getenv("XDG_CONFIG_HOME")) + "/tavrel/options";
}

// Each test its own configuration directory, inside its work directory.
class OptionsMenu : public testing::Test {
 protected:
  TempDir dir_;
  ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() + "/config").c_str()};
};

TEST_F(OptionsMenu, ItemsGetZonesOneToSixAndSeparatorsNone) {
  Session s;
  s.WaitIdle();
  OpenMenu(s, MenuTitle::Options);
  ASSERT_EQ(ZoneCount(), 6);
  const int tops[] = {25, 41, 57, 73, 105, 137};  // the separators' rows 89, 121 have none
  for (int i = 0; i < 6; ++i) {
    const HotZone z = ZoneAt(static_cast<ZoneCode>(i + 1));
    EXPECT_EQ(z.x1, 210);
    EXPECT_EQ(z.x2, 370);  // "Inverted selection", the longest
    EXPECT_EQ(z.y1, tops[i]) << "item " << i + 1;
    EXPECT_EQ(z.y2, tops[i] + 13) << "item " << i + 1;
  }
  s.Release(300, 300);  // off the menu: nothing chosen
  s.Park();
}

TEST_F(OptionsMenu, ASwitchShowsItsCheckMarkOnlyWhileOn) {
  Session s;
  s.WaitIdle();
  OpenMenu(s, MenuTitle::Options);
  EXPECT_TRUE(GlyphShown(s, kMarkX, MarkY(kMidiThru), kCheckMark)) << "the thru is on at start";
  EXPECT_TRUE(GlyphShown(s, kMarkX, MarkY(kKeepBackup), ' ')) << "no backups at start";
  EXPECT_TRUE(GlyphShown(s, kMarkX, MarkY(kInvertedSelection), ' ')) << "framed at start";
  EXPECT_TRUE(GlyphShown(s, kMarkX, MarkY(kRecorder), ' ')) << "not a switch";
  s.Release(300, 300);  // off the menu: nothing chosen
  s.Park();
  ChooseMenuRow(s, MenuTitle::Options, kKeepBackup);
  ChooseMenuRow(s, MenuTitle::Options, kMidiThru);
  EXPECT_TRUE(KeepBackupOn());
  EXPECT_FALSE(ThruEnabled());
  OpenMenu(s, MenuTitle::Options);
  EXPECT_TRUE(GlyphShown(s, kMarkX, MarkY(kKeepBackup), kCheckMark));
  EXPECT_TRUE(GlyphShown(s, kMarkX, MarkY(kMidiThru), ' '));
  EXPECT_TRUE(GlyphShown(s, 218, MarkY(kKeepBackup), 'K')) << "the text stays where it was";
  s.Release(300, 300);  // off the menu: nothing chosen
  s.Park();
}

TEST_F(OptionsMenu, WithTheThruOffNothingIsForwardedAndTheSplitIsSilent) {
  Session s;
  s.WaitIdle();
  ChooseMenuRow(s, MenuTitle::Options, kMidiThru);
  s.ClearMidiOut();
  s.MidiIn({0x90, 60, 100, 0x93, 40, 90, 0xB0, 7, 100});
  s.WaitIdle();
  EXPECT_TRUE(s.MidiOut().empty());
  ChooseMenuRow(s, MenuTitle::Options, kMidiThru);
  s.MidiIn({0x90, 60, 100});
  s.WaitIdle();
  EXPECT_EQ(s.MidiOut(), (std::vector<uint8_t>{0x90, 60, 100}));
}

// Keys held at MIDI in while the thru goes off: each note it sounded ends,
// as it was moved (channel 4 below the split went out on channel 2).
TEST_F(OptionsMenu, SwitchingTheThruOffEndsTheNotesItWasSounding) {
  Session s;
  s.WaitIdle();
  s.MidiIn({0x90, 60, 100, 0x93, 40, 90});
  s.WaitIdle();
  s.ClearMidiOut();
  ChooseMenuRow(s, MenuTitle::Options, kMidiThru);
  EXPECT_EQ(s.MidiOut(), (std::vector<uint8_t>{0x80, 60, 0x40, 0x81, 40, 0x40}));
}

// Save over a bank file and Export over a voice file, with and without the
// switch: each file's .bak holds exactly the bytes that were replaced, also
// for a bank and a voice file of one stem.
TEST_F(OptionsMenu, KeepBackupKeepsTheReplacedFileAsBakOnSaveAndExport) {
  const Bytes oldBank(48, 0x41), oldVoice(72, 0x42);
  Session s;
  s.WaitIdle();
  ShowBanks(s, {{"One"}});
  s.Click(20, 58);  // the voice: the edit buffer for Export
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    WriteFileBytes("BANK.480", oldBank);
    WriteFileBytes("BANK.SYX", oldVoice);
    if (on) ChooseMenuRow(s, MenuTitle::Options, kKeepBackup);
    RunWithName(s, FileItem::Save, "BANK.480");
    ConfirmOk(s);
    RunWithName(s, FileItem::Export, "BANK.SYX");
    ConfirmOk(s);
    EXPECT_EQ(ReadFileBytes("BANK.480").size(), 48u) << "the new bank is in place";
    EXPECT_EQ(ReadFileBytes("BANK.SYX").size(), 72u);
    EXPECT_NE(ReadFileBytes("BANK.480"), oldBank);
    EXPECT_EQ(PathExists("BANK.480.bak"), on);
    EXPECT_EQ(PathExists("BANK.SYX.bak"), on);
    if (on) {
      EXPECT_EQ(ReadFileBytes("BANK.480.bak"), oldBank) << "the Export kept the bank's backup";
      EXPECT_EQ(ReadFileBytes("BANK.SYX.bak"), oldVoice);
    }
  }
  // A first save makes no backup: there was nothing to keep.
  RunWithName(s, FileItem::Save, "NEW.480");
  EXPECT_TRUE(PathExists("NEW.480"));
  EXPECT_FALSE(PathExists("NEW.480.bak"));
}

TEST_F(OptionsMenu, SavedOptionsComeBackAtTheNextStart) {
  const std::string banks = dir_.path() + "/banks";
  ASSERT_TRUE(std::filesystem::create_directory(banks));
  ASSERT_EQ(chdir(banks.c_str()), 0);
  {
    Session s;
    s.WaitIdle();
    ChooseMenuRow(s, MenuTitle::Options, kStartupDir);
    PressOk(s);
    ChooseMenuRow(s, MenuTitle::Options, kKeepBackup);
    ChooseMenuRow(s, MenuTitle::Options, kMidiThru);
    ChooseMenuRow(s, MenuTitle::Options, kSaveOptions);
    EXPECT_FALSE(ShowsMessage("Cannot save the options !"));
  }
  const std::string text = ReadFileText(OptionsPath());
  EXPECT_NE(text.find("keep-backup = on\n"), std::string::npos) << text;
  EXPECT_NE(text.find("midi-thru = off\n"), std::string::npos) << text;
  EXPECT_NE(text.find("startup-dir = \"" + banks + "\"\n"), std::string::npos) << text;
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  Session s([] {
    LoadOptionsFile();
    TavrelMain();
  });
  s.WaitIdle();
  EXPECT_TRUE(KeepBackupOn());
  EXPECT_FALSE(ThruEnabled());
  EXPECT_EQ(std::filesystem::current_path().generic_string(), banks);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
}

TEST_F(OptionsMenu, TheAuditionChoiceThePhraseAndThePortsAreKeptToo) {
  ResetSettings();
  SetAuditionChoice(AuditionChoice::Phrase);
  const std::vector<PhraseEvent> phrase = {{0, {0x90, 60, 100}, 3}, {480, {0x80, 60, 0}, 3}};
  SetRecordedPhrase(phrase);
  NoteMidiPortsInUse("Keys:in", "Synth:out");
  ASSERT_TRUE(SaveOptionsFile());
  ResetSettings();
  const SavedOptions read = LoadOptionsFile();
  EXPECT_EQ(ChosenAudition(), AuditionChoice::Phrase);
  ASSERT_EQ(RecordedPhrase().size(), 2u);
  EXPECT_EQ(RecordedPhrase()[1].ms, 480u);
  EXPECT_EQ(read.midiIn, "Keys:in");
  EXPECT_EQ(read.midiOut, "Synth:out");
  // The program's own ports are never kept: --midi-ports chooses them.
  NoteMidiPortsInUse("Tavrel in", "Tavrel out", true);
  ASSERT_TRUE(SaveOptionsFile());
  const std::string text = ReadFileText(OptionsPath());
  EXPECT_EQ(text.find("midi-in"), std::string::npos) << text;
  EXPECT_EQ(text.find("midi-out"), std::string::npos) << text;
}

TEST_F(OptionsMenu, NoOptionsFileLeavesEveryDefault) {
  ResetSettings();
  const SavedOptions read = LoadOptionsFile();
  EXPECT_FALSE(KeepBackupOn());
  EXPECT_TRUE(ThruEnabled());
  EXPECT_TRUE(read.midiIn.empty());
  EXPECT_TRUE(read.midiOut.empty());
}

}  // namespace
