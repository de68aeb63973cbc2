/*
 * Drives the Delete, Name and Keep commands by mouse and keyboard through the whole program, then
 * checks the banks, the pixels drawn and the MIDI bytes sent. Each test starts a session, fills
 * the banks with ShowBanks and, where the command needs a voice, clicks its row before the
 * command's button. Park comes before the screen is read. Where bytes are compared, the output is
 * cleared after the row click, because selecting a voice already sends it as an audition.
 */
#include "window/voice_commands.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/midi_bytes.h"
#include "driver/session.h"
#include "editor/screen_probe.h"
#include "files/file_driver.h"
#include "instrument/virtual_instrument.h"
#include "midi/voice_dump.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace {

// Centres of the main screen's controls and of the dialog buttons.
constexpr int kDeleteX = 258, kNameX = 358, kButtonY = 336;
constexpr int kKeep1X = 208, kKeep2X = 464, kKeepY = 464;
// A message has one OK button in the middle; a question has OK and Cancel on either side of it, so
// the two kinds of dialog need different x values.
constexpr int kDialogOkX = 317, kConfirmOkX = 243, kConfirmCancelX = 390, kDialogButtonY = 268;

// Matches the whole 8x8 cell exactly: set bits must be colour 15 and clear bits 0, so leftovers of
// an earlier character fail too. Bit 0x80 is the leftmost column.
bool GlyphAt(const Session& s, int x, int y, char c) {
  const uint8_t* glyph = kFont8x8[static_cast<uint8_t>(c)];
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col)
      if (s.Pixel(x + col, y + row) != ((glyph[row] & (0x80 >> col)) ? 15 : 0)) return false;
  return true;
}

// Covers the inside of a row only. Bank 2, slot 5 gives x 165 to 311 and y 117 to 131; a selection
// frame lies outside this area and needs its own pixel check.
bool RowBlank(const Session& s, int bank, int slot) {
  const int x0 = 162 * (bank - 1);
  for (int y = 16 * slot + 37; y <= 16 * slot + 51; ++y)
    for (int x = x0 + 3; x <= x0 + 149; ++x)
      if (s.Pixel(x, y) != 0) return false;
  return true;
}

TEST(VoiceCommands, DeleteClosesTheGapAndClearsTheSelection) {
  Session s;
  ShowBanks(s, {{}, {"a", "b", "c", "d", "e"}, {"other"}});
  // Copies, not references: the delete moves the slots, and the old contents are needed to compare
  // with afterwards.
  const VoiceSlot fourth = SlotAt(2, 4), fifth = SlotAt(2, 5);
  const Bank bank3 = BankAt(3);
  s.Click(RowX(2), RowY(3));
  s.Click(kDeleteX, kButtonY);
  s.Click(kConfirmOkX, kDialogButtonY);
  s.Park();
  EXPECT_EQ(BankAt(2).count, 4);
  EXPECT_EQ(0, std::memcmp(&SlotAt(2, 3), &fourth, sizeof fourth));
  EXPECT_EQ(0, std::memcmp(&SlotAt(2, 4), &fifth, sizeof fifth));
  EXPECT_FALSE(HasSelection());
  EXPECT_EQ(0, std::memcmp(&BankAt(3), &bank3, sizeof bank3));
  EXPECT_TRUE(RowBlank(s, 2, 5));
  // One pixel left of and above the area RowBlank reads for bank 2, slot 3, the row that was
  // selected.
  EXPECT_EQ(s.Pixel(164, 84), 0) << "no selection frame is left";
  // The fourth voice's name is now drawn in row 3, not just moved in memory.
  EXPECT_TRUE(GlyphAt(s, 162 + 12, 16 * 3 + 41, 'd'));
}

TEST(VoiceCommands, DeleteAnsweredWithCancelChangesNothing) {
  Session s;
  ShowBanks(s, {{"keep", "me"}});
  s.Click(RowX(1), RowY(2));
  // Taken after the row click, so that the comparison covers the delete and its Cancel alone.
  const BankSet before = AllBanks();
  s.Click(kDeleteX, kButtonY);
  s.Click(kConfirmCancelX, kDialogButtonY);
  EXPECT_EQ(0, std::memcmp(&AllBanks(), &before, sizeof before));
  EXPECT_EQ(CurrentSelection().bank, 1);
  EXPECT_EQ(CurrentSelection().slot, 2);
}

TEST(VoiceCommands, DeletingTheOnlyVoiceLeavesSixteenEmptyRows) {
  Session s;
  ShowBanks(s, {{}, {}, {}, {"only"}});
  s.Click(RowX(4), RowY(1));
  s.Click(kDeleteX, kButtonY);
  s.Click(kConfirmOkX, kDialogButtonY);
  s.Park();
  EXPECT_EQ(BankAt(4).count, 0);
  for (int slot = 1; slot <= 16; ++slot) EXPECT_TRUE(RowBlank(s, 4, slot)) << slot;
}

TEST(VoiceCommands, DeleteShowsTheVoiceNameInTheQuestion) {
  Session s;
  ShowBanks(s, {{"Brass"}});
  s.Click(RowX(1), RowY(1));
  s.Click(kDeleteX, kButtonY);
  s.Park();
  // "Delete 'Brass' ?" is 16 characters: it starts at 317 - 4 * 16 = 253.
  const char* question = "Delete 'Brass' ?";
  for (int i = 0; question[i]; ++i)
    EXPECT_TRUE(GlyphAt(s, 253 + 8 * i, 230, question[i])) << "character " << i;
  s.Click(kConfirmCancelX, kDialogButtonY);
}

TEST(VoiceCommands, NameEditsTheSelectedVoiceInPlace) {
  Session s;
  ShowBanks(s, {{"old"}, {"Piano"}});
  s.Click(RowX(2), RowY(1));
  s.Click(kNameX, kButtonY);
  s.Key(27);  // Esc empties the text
  s.Type("Rhodes Mk I 1973 extra");
  s.Enter();
  s.Park();
  // The typed text is 22 characters long; the first 16 end with the 3 of 1973, which the last
  // check finds in the sixteenth cell.
  EXPECT_EQ(SlotAt(2, 1).name.View(), "Rhodes Mk I 1973");
  EXPECT_TRUE(GlyphAt(s, 162 + 12, 57, 'R'));
  EXPECT_TRUE(GlyphAt(s, 162 + 12 + 8 * 15, 57, '3'));
}

// An empty name leaves no blank row: it is refused with a word, and the
// voice keeps its name; a name cut at 16 characters is told.
TEST(VoiceCommands, NameLeftEmptyIsRefusedAndALongOneTold) {
  Session s;
  ShowBanks(s, {{"kept"}});
  s.Click(RowX(1), RowY(1));
  s.Click(kNameX, kButtonY);
  s.Key(27);
  s.Enter();
  s.Park();
  EXPECT_TRUE(ShowsMessage("A voice needs a name !"));
  // Enter answers the message here; the name can be tried again only once it is gone.
  s.Enter();
  s.Park();
  EXPECT_EQ(SlotAt(1, 1).name.View(), "kept");
  EXPECT_EQ(ReadTextAt(12, 57, 4), "kept") << "the row shows it again";
  s.Click(kNameX, kButtonY);
  s.Key(27);
  s.Type("ABCDEFGHIJKLMNOPQR");
  s.Enter();
  s.Park();
  EXPECT_TRUE(ShowsMessage("Names take 16 characters !"));
  s.Enter();
  s.Park();
  EXPECT_EQ(SlotAt(1, 1).name.View(), "ABCDEFGHIJKLMNOP");
  s.Click(kNameX, kButtonY);
  s.Key(27);
  s.Type("Euro");
  s.ExtendedKey(kScanNoCode);  // as the window gives a typed euro sign
  s.Enter();
  s.Park();
  EXPECT_TRUE(ShowsMessage("Character not in code page 437 !"));
  s.Enter();
  s.Park();
  EXPECT_EQ(SlotAt(1, 1).name.View(), "Euro");
}

// Each command that needs a voice answers "No sound selected !" when none is
// selected, and also when the selection names a slot hidden above its bank's
// count (after a shorter bank file was opened into that bank).
struct NoSelectionCase {
  const char* what;
  int x, y;
  // True when a row is selected first and its bank's count is then lowered below it.
  bool hidden;
};

TEST(VoiceCommands, CommandsWithoutAVisibleSelectionSayNoSoundSelected) {
  const NoSelectionCase cases[] = {
      {"DELETE", kDeleteX, kButtonY, false}, {"NAME", kNameX, kButtonY, false},
      {"KEEP 1", kKeep1X, kKeepY, false},    {"KEEP 2", kKeep2X, kKeepY, false},
      {"DELETE", kDeleteX, kButtonY, true},  {"NAME", kNameX, kButtonY, true},
      {"KEEP 1", kKeep1X, kKeepY, true},     {"EDIT", 584, kButtonY, true},
  };
  for (const NoSelectionCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.hidden ? " with a hidden selection" : ""));
    Session s;
    ShowBanks(s, {{"a", "b", "c"}});
    if (c.hidden) {
      s.Click(RowX(1), RowY(3));
      // The selection still names slot 3 while the count is 1, so a command must compare the slot
      // with the count and not just ask whether a selection exists.
      s.Run([] {
        BankAt(1).count = 1;  // as after opening a one-voice bank file
      });
    }
    const BankSet before = AllBanks();
    s.Click(c.x, c.y);
    s.Park();
    const char* message = "No sound selected !";  // 19 characters: x = 317 - 76 = 241
    for (int i = 0; message[i]; ++i)
      EXPECT_TRUE(GlyphAt(s, 241 + 8 * i, 230, message[i])) << "character " << i;
    s.Click(kDialogOkX, kDialogButtonY);
    EXPECT_EQ(0, std::memcmp(&AllBanks(), &before, sizeof before));
  }
}

// Moving the selection must not redraw the old row from its slot: slot 3 still holds a name, but
// lies above the count of 1.
TEST(VoiceCommands, ANewSelectionDoesNotShowAHiddenSlotsName) {
  Session s;
  ShowBanks(s, {{"a", "b", "hidden"}, {"x"}});
  s.Click(RowX(1), RowY(3));
  s.Run([] { BankAt(1).count = 1; });
  s.Click(120, 10);  // "Midi" open and closed: the next pass registers the rows anew
  s.Click(120, 10);
  s.Click(RowX(2), RowY(1));
  s.Park();
  EXPECT_TRUE(RowBlank(s, 1, 3));
  EXPECT_EQ(CurrentSelection().bank, 2);
}

TEST(VoiceCommands, KeepShowsTheNameCentredInItsBox) {
  Session s;
  ShowBanks(s, {{"TenLetters"}});
  s.Click(RowX(1), RowY(1));
  s.Click(kKeep2X, kKeepY);
  s.Park();
  // 10 characters in box 2: x = 512 - 168 - 40 = 304.
  EXPECT_TRUE(GlyphAt(s, 304, 461, 'T'));
  EXPECT_TRUE(GlyphAt(s, 304 + 72, 461, 's'));
  s.Click(kKeep1X, kKeepY);
  s.Park();
  // Box 1 follows the same sum with its right edge at 256: 256 - 168 - 40 = 48.
  EXPECT_TRUE(GlyphAt(s, 256 - 168 - 40, 461, 'T'));
  EXPECT_TRUE(MousePointerVisible()) << "every hide has its show";
}

TEST(VoiceCommands, KeepSendsProgramsThenTheSelectedVoiceToItsMemory) {
  for (int keep = 1; keep <= 2; ++keep) {
    SCOPED_TRACE(keep);
    Session s;
    ShowBanks(s, {{"Piano", "Organ"}});
    s.Click(RowX(1), RowY(2));
    // Drops the audition sent by the row click, leaving only what Keep sends.
    s.ClearMidiOut();
    s.Click(keep == 1 ? kKeep1X : kKeep2X, kKeepY);
    const Bytes programs = {0xC0, 0x64, 0xC1, 0x65, 0xC2, 0x66};
    // Slot 2 holds TestVoice(2), and the memory number goes into the message: 1 or 2 for Keep,
    // where an audition uses 0.
    EXPECT_EQ(s.MidiOut(), programs + Message(TestVoice(2), static_cast<uint8_t>(keep)));
    EXPECT_EQ(0, std::memcmp(VirtualInstrumentMemory(keep).bytes, TestVoice(2).bytes, kVoiceBytes));
    // Channels count from 1 here: for Keep 1, the bytes C1 65 set channel 2 to program 101, which
    // is 100 + 1.
    EXPECT_EQ(VirtualInstrumentProgram(keep + 1), 100 + keep);
  }
}

TEST(VoiceCommands, KeepWithoutASelectionSendsNothing) {
  Session s;
  ShowBanks(s, {{"Piano"}});
  s.ClearMidiOut();
  s.Click(kKeep1X, kKeepY);
  s.Click(kDialogOkX, kDialogButtonY);
  EXPECT_TRUE(s.MidiOut().empty());
}

TEST(VoiceCommands, DeleteAndNameSendNothing) {
  Session s;
  ShowBanks(s, {{"Piano", "Organ"}});
  s.Click(RowX(1), RowY(1));
  // Goes after the existing name, since no Esc empties the text first; the rename is real and
  // still must not send the voice again.
  s.ClearMidiOut();
  s.Click(kNameX, kButtonY);
  s.Type("X");
  s.Enter();
  s.Click(kDeleteX, kButtonY);
  s.Click(kConfirmOkX, kDialogButtonY);
  EXPECT_TRUE(s.MidiOut().empty());
}

TEST(VoiceCommands, KeysTypedAtTheMainScreenAreNotKeptForTheNextName) {
  Session s;
  ShowBanks(s, {{"Piano"}});
  s.Type("Rho");  // nothing takes them here: dropped
  s.WaitIdle();
  s.Click(RowX(1), RowY(1));
  s.Click(kNameX, kButtonY);
  // The dialog opens with the present name, so Enter alone keeps it. Had the earlier keys been
  // held back, they would have been added to Piano.
  s.Enter();
  s.WaitIdle();
  EXPECT_EQ(SlotAt(1, 1).name.View(), "Piano");
}

}  // namespace
