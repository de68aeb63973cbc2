// The librarian's commands through the whole program: COPY, MOVE, drag and
// drop, UNDO and redo, the unsaved marks and the quit question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bank_history.h"
#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/midi_bytes.h"
#include "driver/session.h"
#include "driver/temp_dir.h"
#include "editor/screen_probe.h"
#include "files/file_driver.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace {

// Drives the running program with mouse, key and host events and checks the voice banks, the
// selection and the drawn screen afterwards. A test starts its own Session, in table tests one for
// each row, so no banks or undo steps pass from case to case. The usual path is to fill the banks,
// select a voice, choose the current bank, take a snapshot, give the command, let the program
// settle and compare. The snapshot has to come after the selecting, because selection and current
// bank are part of what is compared.
constexpr int kCopyX = 58, kMoveX = 158, kDeleteX = 258, kNameX = 358, kUndoX = 478;
constexpr int kButtonY = 336;
// A notice and a question have their OK at different x on the same y: 317 answers a notice such as
// "Bank is full !", 243 the quit question.
constexpr int kDialogOkX = 317, kConfirmOkX = 243, kDialogButtonY = 268;

// The banks as the user sees them: what each bank holds, the selection and
// the current bank.
struct BanksState {
  BankSet banks;
  Selection selection;
  int current;
};

// Reads the program's state directly, so let the program finish handling its input first.
BanksState TakeBanks() {
  return {AllBanks(), CurrentSelection(), CurrentBank()};
}

// Stops at the first difference, looking at the banks, then the selection, then the current bank,
// and names it in the failure text. The array counts banks from 0, the text from 1 as BankAt does.
testing::AssertionResult SameBanks(const BanksState& a, const BanksState& b) {
  for (int i = 0; i < kBankCount; ++i)
    if (!SameBankContent(a.banks.banks[i], b.banks.banks[i]))
      return testing::AssertionFailure() << "bank " << i + 1 << " differs";
  // The casts to int make bank and slot print as numbers even where the fields are of a
  // character-sized type.
  if (a.selection.bank != b.selection.bank || a.selection.slot != b.selection.slot)
    return testing::AssertionFailure()
           << "selection (" << int(a.selection.bank) << "," << int(a.selection.slot) << ") vs ("
           << int(b.selection.bank) << "," << int(b.selection.slot) << ")";
  if (a.current != b.current)
    return testing::AssertionFailure() << "current bank " << a.current << " vs " << b.current;
  return testing::AssertionSuccess();
}

// Only slots 1 to count are read, so what lies above a bank's count does not show up here. An
// empty bank gives an empty list.
std::vector<std::string> Names(int bank) {
  std::vector<std::string> names;
  for (int s = 1; s <= BankAt(bank).count; ++s) names.emplace_back(SlotAt(bank, s).name.View());
  return names;
}

using Strings = std::vector<std::string>;

// Enough names to fill a bank: Sixteen("v") gives v1 to v16.
std::vector<std::string> Sixteen(const std::string& stem) {
  std::vector<std::string> names;
  for (int i = 1; i <= 16; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

// ---- COPY and MOVE ----------------------------------------------------------

struct CopyMoveCase {
  const char* what;
  int button;
  // The voice that is selected, and the bank made current afterwards, which is where COPY and MOVE
  // append.
  int selectBank, selectSlot, currentBank;
  // The names expected in banks 1 and 2 after the command, followed by the selection expected
  // then.
  Strings bank1, bank2;
  Selection selection;
};

// COPY leaves the selection on the source, MOVE takes it along. With b selected in {a, b, c} and
// bank 2 holding {x}, both give {x, b}; after COPY the selection is still (1,2), after MOVE it is
// (2,2). MOVE of a within bank 1 closes up b and c first, so a lands in slot 3.
TEST(Librarian, CopyAndMoveAppendTheSelectedVoiceToTheCurrentBank) {
  const CopyMoveCase cases[] = {
      {"COPY to another bank", kCopyX, 1, 2, 2, {"a", "b", "c"}, {"x", "b"}, {1, 2}},
      {"COPY within its bank", kCopyX, 1, 2, 1, {"a", "b", "c", "b"}, {"x"}, {1, 2}},
      {"MOVE to another bank", kMoveX, 1, 2, 2, {"a", "c"}, {"x", "b"}, {2, 2}},
      {"MOVE within its bank", kMoveX, 1, 1, 1, {"b", "c", "a"}, {"x"}, {1, 3}},
      {"MOVE of the last voice of its bank", kMoveX, 1, 3, 1, {"a", "b", "c"}, {"x"}, {1, 3}},
  };
  for (const CopyMoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    ShowBanks(s, {{"a", "b", "c"}, {"x"}});
    // Taken before the command, since a MOVE shifts the voices and the old slot then holds another
    // one.
    const VoiceData moved = SlotAt(c.selectBank, c.selectSlot).data;
    Select(s, c.selectBank, c.selectSlot);
    ClickHeader(s, c.currentBank);
    // Drops whatever the setup sent, so the check for silence below speaks of the button alone.
    s.ClearMidiOut();
    s.Click(c.button, kButtonY);
    s.Park();
    EXPECT_EQ(Names(1), c.bank1);
    EXPECT_EQ(Names(2), c.bank2);
    EXPECT_EQ(CurrentSelection().bank, c.selection.bank);
    EXPECT_EQ(CurrentSelection().slot, c.selection.slot);
    const Bank& target = BankAt(c.currentBank);
    // The appended voice is the bank's last. The slots array counts from 0, so that is count - 1.
    EXPECT_TRUE(SameVoice(target.slots[target.count - 1].data, moved)) << "the 32 bytes go along";
    EXPECT_TRUE(s.MidiOut().empty()) << "nothing is sent";
    // The banks are redrawn: the voice's name in the row it went to.
    EXPECT_EQ(RowsShown(1), c.bank1);
    EXPECT_EQ(RowsShown(2), c.bank2);
  }
}

struct RefusedCase {
  const char* what;
  int button;
  bool hidden;  // the selection names a slot above its bank's count
  // False leaves the session without a selection.
  bool selectFirst;
  const char* message;
};

// With no selection the current bank is the full one, and the message is still about the
// selection: that is checked before the room in the bank.
TEST(Librarian, CopyAndMoveRefuseAFullBankAndNoSelection) {
  const RefusedCase cases[] = {
      {"COPY into a full bank", kCopyX, false, true, "Bank is full !"},
      {"MOVE into a full bank", kMoveX, false, true, "Bank is full !"},
      {"COPY with no selection", kCopyX, false, false, "No sound selected !"},
      {"MOVE with no selection", kMoveX, false, false, "No sound selected !"},
      {"COPY with a hidden selection", kCopyX, true, true, "No sound selected !"},
      {"MOVE with a hidden selection", kMoveX, true, true, "No sound selected !"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    ShowBanks(s, {{"a", "b", "c"}, Sixteen("full")});
    if (c.selectFirst) Select(s, 1, 3);
    // Lowers the count under the selection: slot 3 stays selected while the bank now ends at 2.
    if (c.hidden) s.Run([] { BankAt(1).count = 2; });
    // The hidden cases aim at bank 1, which has room, so a full bank cannot be the reason for the
    // refusal.
    ClickHeader(s, c.hidden ? 1 : 2);
    const BanksState before = TakeBanks();
    s.Click(c.button, kButtonY);
    EXPECT_TRUE(ShowsMessage(c.message));
    // The notice has to be answered before the program goes on; only then is it checked that the
    // refusal left no trace.
    s.Click(kDialogOkX, kDialogButtonY);
    EXPECT_TRUE(SameBanks(TakeBanks(), before));
  }
}

// A full bank refuses voices from elsewhere but not its own: the MOVE takes v4 out before putting
// it back, so 16 slots are enough. v5 closes up into slot 4 and v4 ends in slot 16, with the
// selection on it.
TEST(Librarian, MoveWithinAFullBankTakesTheVoiceToItsEnd) {
  Session s;
  ShowBanks(s, {Sixteen("v")});
  Select(s, 1, 4);
  s.Click(kMoveX, kButtonY);
  s.Park();
  ASSERT_EQ(BankAt(1).count, 16);
  EXPECT_EQ(SlotAt(1, 16).name.View(), "v4");
  EXPECT_EQ(SlotAt(1, 4).name.View(), "v5");
  EXPECT_EQ(CurrentSelection().slot, 16);
}

// ---- Drag and drop ----------------------------------------------------------

// Presses on a voice row, drags to (x, y) with the button held and lets go
// there, Ctrl held at the release when asked.
void Drop(Session& s, int bank, int slot, int x, int y, bool ctrl = false) {
  s.MoveTo(RowX(bank), RowY(slot));
  s.Press(RowX(bank), RowY(slot));
  s.WaitIdle();
  // A second Press without a Release between is a drag: the button stays down while the pointer
  // goes to the new place.
  s.Press(x, y);
  s.WaitIdle();
  if (ctrl) s.Ctrl(true);
  s.Release(x, y);
  s.WaitIdle();
  // Ctrl is let go only once the release has been handled; earlier, the drop could be taken for a
  // move instead of a copy.
  if (ctrl) s.Ctrl(false);
  s.Park();
}

struct DropCase {
  const char* what;
  int fromSlot;  // in bank 1
  // toSlot may lie above the bank's count. That is an empty row, and the voice then goes in after
  // the last one.
  int toBank, toSlot;
  bool ctrl;
  Strings bank1, bank2;
  Selection selection;
};

// Moving down within a bank lands one slot higher than the row aimed at: a, dropped on c in row 3,
// goes in before c, its old slot 1 closes up, and it ends in slot 2. A copy leaves the selection
// on the original, which itself shifts when the copy goes in above it: c copied to row 1 pushes
// the selected c from slot 3 to slot 4.
TEST(Librarian, ADropPutsTheVoiceBeforeTheRowItIsLetGoOver) {
  const DropCase cases[] = {
      {"onto a row of another bank", 2, 2, 1, false, {"a", "c", "d"}, {"b", "x", "y"}, {2, 1}},
      {"onto an empty row of another bank",
       2,
       2,
       9,
       false,
       {"a", "c", "d"},
       {"x", "y", "b"},
       {2, 3}},
      {"up its own bank", 3, 1, 1, false, {"c", "a", "b", "d"}, {"x", "y"}, {1, 1}},
      {"down its own bank", 1, 1, 3, false, {"b", "a", "c", "d"}, {"x", "y"}, {1, 2}},
      {"onto an empty row of its own bank",
       1,
       1,
       12,
       false,
       {"b", "c", "d", "a"},
       {"x", "y"},
       {1, 4}},
      {"with Ctrl, to another bank", 2, 2, 2, true, {"a", "b", "c", "d"}, {"x", "b", "y"}, {1, 2}},
      {"with Ctrl, above itself", 3, 1, 1, true, {"c", "a", "b", "c", "d"}, {"x", "y"}, {1, 4}},
      {"with Ctrl, onto an empty row",
       4,
       1,
       16,
       true,
       {"a", "b", "c", "d", "d"},
       {"x", "y"},
       {1, 4}},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    ShowBanks(s, {{"a", "b", "c", "d"}, {"x", "y"}});
    const VoiceData dragged = SlotAt(1, c.fromSlot).data;
    Drop(s, 1, c.fromSlot, RowX(c.toBank), RowY(c.toSlot), c.ctrl);
    EXPECT_EQ(Names(1), c.bank1);
    EXPECT_EQ(Names(2), c.bank2);
    EXPECT_EQ(CurrentSelection().bank, c.selection.bank);
    EXPECT_EQ(CurrentSelection().slot, c.selection.slot);
    if (!c.ctrl) {
      // Compares the voice data and not just the name, to show that the selected voice is the one
      // that was dragged.
      EXPECT_TRUE(SameVoice(SlotAt(c.selection.bank, c.selection.slot).data, dragged));
    }
    EXPECT_EQ(RowsShown(1), c.bank1);
    EXPECT_EQ(RowsShown(2), c.bank2);
  }
}

// Banks are drawn 162 pixels apart, so x 157 still lies left of bank 2, which starts at 162, and
// belongs to no row.
TEST(Librarian, ADropOntoItsOwnRowOrOutsideTheBanksChangesNothing) {
  const struct {
    const char* what;
    int x, y;
  } places[] = {
      {"its own row", RowX(1), RowY(2)},
      {"the gap between two banks", 157, RowY(2)},
      {"the buttons", kCopyX, kButtonY},
      {"a bank header", RowX(2), 40},
      {"the row below its own, which closes up behind it", RowX(1), RowY(3)},
  };
  for (const auto& p : places) {
    SCOPED_TRACE(p.what);
    Session s;
    ShowBanks(s, {{"a", "b", "c"}, {"x"}});
    // The press that starts a drag selects its voice. Selecting the same voice beforehand keeps
    // that out of the comparison.
    Select(s, 1, 2);
    const BanksState before = TakeBanks();
    Drop(s, 1, 2, p.x, p.y);
    EXPECT_TRUE(SameBanks(TakeBanks(), before));
    ASSERT_EQ(Names(1), (Strings{"a", "b", "c"}));
  }
}

// Both the move and the Ctrl copy need a free slot in the other bank, so both must be refused and
// leave bank 1 as it was.
TEST(Librarian, ADropOntoAFullBankSaysSoAndChangesNothing) {
  for (bool ctrl : {false, true}) {
    SCOPED_TRACE(ctrl ? "copy" : "move");
    Session s;
    ShowBanks(s, {{"a", "b"}, Sixteen("f")});
    Select(s, 1, 1);
    const BanksState before = TakeBanks();
    s.MoveTo(RowX(1), RowY(1));
    s.Press(RowX(1), RowY(1));
    s.WaitIdle();
    s.Press(RowX(2), RowY(5));
    s.WaitIdle();
    if (ctrl) s.Ctrl(true);
    s.Release(RowX(2), RowY(5));
    s.WaitIdle();
    s.Ctrl(false);
    EXPECT_TRUE(ShowsMessage("Bank is full !"));
    s.Click(kDialogOkX, kDialogButtonY);
    EXPECT_TRUE(SameBanks(TakeBanks(), before));
  }
}

// The bar over the line above a row, where the voice goes in.
bool BarShown(const Session& s, int bank, int slot) {
  // The left edge of the bank: 0 for bank 1, 162 for bank 2.
  const int x0 = 162 * (bank - 1);
  for (int y = 16 * slot + 35; y <= 16 * slot + 37; ++y)
    for (int x : {x0 + 4, x0 + 76, x0 + 148})
      if (s.Pixel(x, y) != 15) return false;
  return true;
}

TEST(Librarian, WhileDraggingABarShowsWhereTheVoiceWillLand) {
  Session s;
  ShowBanks(s, {{"a", "b", "c", "d"}, {"x", "y"}});
  s.MoveTo(RowX(1), RowY(1));
  s.Press(RowX(1), RowY(1));
  s.WaitIdle();
  EXPECT_FALSE(BarShown(s, 1, 1)) << "over its own row: nowhere";
  s.Press(RowX(2), RowY(2));
  s.WaitIdle();
  EXPECT_TRUE(BarShown(s, 2, 2)) << "before the row under the pointer";
  // Row 10 is far below the two voices of bank 2, so the bar jumps back to slot 3, the first free
  // one.
  s.Press(RowX(2), RowY(10));
  s.WaitIdle();
  EXPECT_FALSE(BarShown(s, 2, 2)) << "the old bar is taken away";
  EXPECT_TRUE(BarShown(s, 2, 3)) << "over an empty row: after the bank's last voice";
  // The bar marks the gap as drawn now: it stands above row 4, though the voice would end in slot
  // 3 once its own slot closes up.
  s.Press(RowX(1), RowY(4));
  s.WaitIdle();
  EXPECT_TRUE(BarShown(s, 1, 4)) << "down its own bank: the gap above the row";
  s.Press(RowX(1), RowY(2));
  s.WaitIdle();
  EXPECT_FALSE(BarShown(s, 1, 2)) << "where it already stands: nowhere";
  // Between the banks there is nowhere to drop, so no row of either bank may show a bar.
  s.Press(157, 200);
  s.WaitIdle();
  for (int b = 1; b <= 2; ++b)
    for (int slot = 1; slot <= 16; ++slot) EXPECT_FALSE(BarShown(s, b, slot)) << b << "," << slot;
  // Ends the drag over the gap, where a drop changes nothing.
  s.Release(157, 200);
  s.WaitIdle();
}

// ---- UNDO and redo ----------------------------------------------------------

void PressUndoKeys(Session& s) {
  s.Key(kKeyCtrlZ);
  s.WaitIdle();
}
void PressRedoKeys(Session& s) {
  s.Key(kKeyCtrlY);
  s.WaitIdle();
}

// A voice message file of two voices for Import.
Bytes TwoVoiceFile() {
  Bytes file = Message(TestVoice(40), 1);
  // The second message follows the first directly, so Import has to read on past the end of the
  // first to find both voices.
  const Bytes second = Message(TestVoice(41), 1);
  file.insert(file.end(), second.begin(), second.end());
  return file;
}

// A change: what is done first (which is no step) and the command that is.
struct StepCase {
  const char* what;
  // Brings about selection and current bank only. The snapshot that undo must return to is taken
  // after it.
  void (*prepare)(Session& s);
  // Must change something in the snapshot, or the test stops at its own check.
  void (*step)(Session& s);
};

// The rows build on what the test sets up before prepare: {a, b, c}, {x, y} and {p}, voice (2,2)
// selected and bank 3 current.
const StepCase kSteps[] = {
    {"DELETE", [](Session& s) { Select(s, 2, 1); },
     [](Session& s) {
       s.Click(kDeleteX, kButtonY);
       ConfirmOk(s);
     }},
    {"NAME", [](Session& s) { Select(s, 1, 2); },
     [](Session& s) {
       s.Click(kNameX, kButtonY);
       s.Type("!!");
       s.Enter();
     }},
    {"COPY",
     [](Session& s) {
       // Bank 3 becomes {p, a}; bank 1 stays as it is.
       Select(s, 1, 1);
       ClickHeader(s, 3);
     },
     [](Session& s) { s.Click(kCopyX, kButtonY); }},
    {"MOVE",
     [](Session& s) {
       // c leaves bank 1 for the end of bank 2, so a single undo has to put two banks right as
       // well as the selection.
       Select(s, 1, 3);
       ClickHeader(s, 2);
     },
     [](Session& s) { s.Click(kMoveX, kButtonY); }},
    // A drop selects the voice it starts on: the step goes back to before.
    {"a drop", [](Session&) {}, [](Session& s) { Drop(s, 2, 1, RowX(1), RowY(1)); }},
    {"a drop with Ctrl", [](Session&) {},
     [](Session& s) { Drop(s, 1, 1, RowX(3), RowY(4), true); }},
    // The editor's screen, when it goes, leaves bank 1 current: undone too.
    {"the editor's Done",
     [](Session& s) {
       Select(s, 1, 2);
       // Bank 4 is made current so that the change to bank 1 shows and the undo has something to
       // bring back.
       ClickHeader(s, 4);
     },
     [](Session& s) {
       s.Click(584, kButtonY);  // EDIT
       // Without an edit Done would have nothing to store, and there would be no step to undo.
       s.Click(20, 31);         // FREQ up
       s.Click(601, 453);       // Done
     }},
    {"Open",
     [](Session& s) {
       // A voice takes 48 bytes in such a file, so this one holds two.
       WriteFileBytes("some.480", Bytes(48 * 2, 0x41));
       ClickHeader(s, 2);
     },
     [](Session& s) { RunWithName(s, FileItem::Open, "some.480"); }},
    {"Import from a file",
     [](Session& s) {
       WriteFileBytes("two.syx", TwoVoiceFile());
       ClickHeader(s, 2);
     },
     [](Session& s) {
       ChooseFileItem(s, FileItem::Import);
       // True imports from a file, false from the synth.
       ChooseImportFrom(s, true);
       TypeName(s, "two.syx");
       AcceptSelector(s);
     }},
    {"Import from the synth, the whole dump", [](Session& s) { ClickHeader(s, 4); },
     [](Session& s) {
       ChooseFileItem(s, FileItem::Import);
       ChooseImportFrom(s, false);
       // The dump is started only after the source is chosen, when the import is waiting for it.
       s.StartBulkDump();
       s.WaitIdle();
     }},
};

TEST(Librarian, EveryKindOfChangeIsOneStepToUndoAndRedo) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.what);
    // Declared before the session and so destroyed after it. The files that the steps name without
    // a directory are kept in here.
    TempDir dir;
    Session s;
    ShowBanks(s, {{"a", "b", "c"}, {"x", "y"}, {"p"}});
    Select(s, 2, 2);
    ClickHeader(s, 3);
    c.prepare(s);
    s.Park();
    const BanksState before = TakeBanks();
    c.step(s);
    s.Park();
    const BanksState after = TakeBanks();
    // Guards the comparisons below: if the step did nothing, an undo that did nothing would pass
    // as well.
    ASSERT_FALSE(SameBanks(after, before)) << "the step changed nothing";
    // The first undo goes through the button, the later redo and undo through the keys, so both
    // ways must work on the same history.
    s.Click(kUndoX, kButtonY);
    s.Park();
    EXPECT_TRUE(SameBanks(TakeBanks(), before));
    // The data alone is not enough: the rows on the screen must have been redrawn from it too.
    for (int b = 1; b <= kBankCount; ++b) EXPECT_EQ(RowsShown(b), Names(b)) << "bank " << b;
    PressRedoKeys(s);
    EXPECT_TRUE(SameBanks(TakeBanks(), after));
    PressUndoKeys(s);
    EXPECT_TRUE(SameBanks(TakeBanks(), before));
    // With the one step undone the history must be empty, which shows that filling the banks,
    // selecting and clicking a header were not recorded.
    s.Click(kUndoX, kButtonY);
    EXPECT_TRUE(ShowsMessage("Nothing to undo !")) << "one step, not more";
    s.Click(kDialogOkX, kDialogButtonY);
  }
}

// What names the current bank's file after a COPY into it: no step of its own.
struct FileNamingCase {
  const char* what;
  // Gives the current bank the file name NEW.480, by saving it or by naming it only.
  void (*name)(Session& s);
};

const FileNamingCase kFileNamings[] = {
    {"Save as NEW.480", [](Session& s) { RunWithName(s, FileItem::Save, "NEW.480"); }},
    {"Name NEW.480",
     [](Session& s) {
       ChooseFileItem(s, FileItem::Name);
       s.Type("NEW.480");
       s.Enter();
     }},
};

// Bank 2 starts empty, gets b by COPY and then its file name. The undo takes b out again but must
// leave name and path alone, as they are not part of the step; the redo brings b back under the
// same name.
TEST(Librarian, SaveAndNameAreNoStepsAndAnUndoKeepsTheBanksFile) {
  for (const FileNamingCase& c : kFileNamings) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Session s;
    ShowBanks(s, {{"a", "b"}});
    Select(s, 1, 2);
    ClickHeader(s, 2);
    s.Click(kCopyX, kButtonY);
    c.name(s);
    s.Park();
    ASSERT_EQ(BankAt(2).fileName.View(), "NEW.480");
    s.Click(kUndoX, kButtonY);
    s.Park();
    EXPECT_EQ(BankAt(2).count, 0) << "the COPY is undone";
    EXPECT_EQ(BankAt(2).fileName.View(), "NEW.480") << "the bank keeps its file";
    EXPECT_EQ(BankAt(2).filePath.View(), dir.path() + "/NEW.480");
    EXPECT_EQ(HeaderText(2), "NEW.480*") << "it differs from its file now";
    s.Click(kUndoX, kButtonY);
    EXPECT_TRUE(ShowsMessage("Nothing to undo !")) << "the naming was no step";
    s.Click(kDialogOkX, kDialogButtonY);
    PressRedoKeys(s);
    EXPECT_EQ(Names(2), (Strings{"b"}));
    EXPECT_EQ(BankAt(2).fileName.View(), "NEW.480");
  }
}

TEST(Librarian, AHundredStepsUndoOneByOneAndRedoBack) {
  // One more than a hundred, so a history that kept just 100 steps would fail at the last undo.
  constexpr int kStepCount = 101;
  Session s;
  ShowBanks(s, {{"start"}});
  Select(s, 1, 1);
  // states[0] is the start and states[i] the banks after change i, so the same list serves the way
  // back and the way forward.
  std::vector<BanksState> states = {TakeBanks()};
  for (int i = 1; i <= kStepCount; ++i) {
    s.Click(kNameX, kButtonY);
    // Esc empties the field, so the text typed next replaces the old name instead of being added
    // to it.
    s.Key(27);
    s.Type("name " + std::to_string(i));
    s.Enter();
    s.WaitIdle();
    states.push_back(TakeBanks());
  }
  ASSERT_EQ(SlotAt(1, 1).name.View(), "name 101");
  // The newest state is the one on screen, so the first undo must give states[100] and the last,
  // the 101st, states[0].
  for (int i = kStepCount - 1; i >= 0; --i) {
    PressUndoKeys(s);
    ASSERT_TRUE(SameBanks(TakeBanks(), states[i])) << "undo back to step " << i;
  }
  EXPECT_EQ(SlotAt(1, 1).name.View(), "start");
  for (int i = 1; i <= kStepCount; ++i) {
    PressRedoKeys(s);
    ASSERT_TRUE(SameBanks(TakeBanks(), states[i])) << "redo to step " << i;
  }
  PressRedoKeys(s);  // nothing left to redo: nothing happens
  EXPECT_TRUE(SameBanks(TakeBanks(), states[kStepCount]));
}

// The COPY gives {a, b, c, a} and its undo {a, b, c}. Deleting c then starts a new line of
// history, so the redo must do nothing: bringing the COPY back would put a fourth voice into a
// bank it no longer fits.
TEST(Librarian, ANewChangeEndsTheRedoChain) {
  Session s;
  ShowBanks(s, {{"a", "b", "c"}});
  Select(s, 1, 1);
  s.Click(kCopyX, kButtonY);
  PressUndoKeys(s);
  Select(s, 1, 3);
  s.Click(kMoveX, kButtonY);  // c is last already: no change, no step
  s.Click(kDeleteX, kButtonY);
  ConfirmOk(s);
  const BanksState deleted = TakeBanks();
  PressRedoKeys(s);
  EXPECT_TRUE(SameBanks(TakeBanks(), deleted)) << "the undone COPY does not come back";
  EXPECT_EQ(Names(1), (Strings{"a", "b"}));
}

TEST(Librarian, UndoLeavesTheKeepBoxesAndTheInstrumentAlone) {
  Session s;
  ShowBanks(s, {{"Piano", "Organ"}});
  Select(s, 1, 2);
  s.Click(208, 464);  // KEEP 1
  s.Click(kDeleteX, kButtonY);
  ConfirmOk(s);
  s.ClearMidiOut();
  s.Click(kUndoX, kButtonY);
  s.Park();
  EXPECT_EQ(Names(1), (Strings{"Piano", "Organ"}));
  // The undo changes the banks only; the voice it brings back is not sent out.
  EXPECT_TRUE(s.MidiOut().empty());
  // The name is centred on x 88 with 4 pixels to the left for each letter: five letters start at
  // 88 - 20 = 68.
  EXPECT_TRUE(ShowsText(88 - 4 * 5, 461, "Organ")) << "the KEEP box still shows its voice";
}

// The two differ when there is nothing to do: undo answers with a notice, redo stays silent.
TEST(Librarian, NothingToUndoAtTheStart) {
  Session s;
  s.Click(kUndoX, kButtonY);
  EXPECT_TRUE(ShowsMessage("Nothing to undo !"));
  s.Click(kDialogOkX, kDialogButtonY);
  PressRedoKeys(s);
  EXPECT_FALSE(ShowsMessage("Nothing to undo !"));
}

TEST(Librarian, KeysTypedBeforeAnUndoAreDroppedAndTheUndoTaken) {
  Session s;
  ShowBanks(s, {{"Piano"}});
  Select(s, 1, 1);
  s.Click(kCopyX, kButtonY);
  s.Type("Rh");
  PressUndoKeys(s);
  EXPECT_EQ(BankAt(1).count, 1) << "Ctrl+Z behind typed text is taken";
  s.Click(kNameX, kButtonY);
  // Return with nothing typed keeps the name as it is, so any letter left over from "Rh" would
  // show in it.
  s.Enter();
  s.WaitIdle();
  EXPECT_EQ(SlotAt(1, 1).name.View(), "Piano") << "the main screen's keys are not the name's";
}

// ---- The unsaved marks ------------------------------------------------------

TEST(Librarian, AChangedBankShowsAStarAfterItsNameUntilSavedOrUndone) {
  TempDir dir;
  WriteFileBytes("ONE.480", Bytes(48, 0x42));
  Session s;
  ShowBanks(s, {{"a", "b"}});
  EXPECT_EQ(HeaderText(1), "");
  Select(s, 1, 1);
  ClickHeader(s, 2);
  s.Click(kCopyX, kButtonY);
  s.Park();
  EXPECT_EQ(HeaderText(2), "*") << "an unnamed changed bank: the mark alone";
  EXPECT_EQ(HeaderText(1), "") << "COPY leaves its source as it was";
  // The selection is still on a in bank 1, so the MOVE takes it out of there, and now the source
  // differs as well.
  s.Click(kMoveX, kButtonY);
  s.Park();
  EXPECT_EQ(HeaderText(1), "*");
  // Two undos, one for the MOVE and one for the COPY.
  PressUndoKeys(s);
  PressUndoKeys(s);
  EXPECT_EQ(HeaderText(1), "");
  EXPECT_EQ(HeaderText(2), "") << "undone back to how it started";

  RunWithName(s, FileItem::Open, "ONE.480");
  EXPECT_EQ(HeaderText(2), "ONE.480") << "as opened";
  // Selecting a voice in bank 1 does not make bank 1 current, so the COPY still goes to bank 2.
  Select(s, 1, 2);
  s.Click(kCopyX, kButtonY);
  s.Park();
  EXPECT_EQ(HeaderText(2), "ONE.480*");
  RunWithName(s, FileItem::Save, "ONE.480");
  // ONE.480 exists already, so the Save asks before it writes over it.
  ConfirmOk(s);
  s.Park();
  EXPECT_EQ(HeaderText(2), "ONE.480") << "saved";
  PressUndoKeys(s);
  EXPECT_EQ(HeaderText(2), "ONE.480*") << "undone to before the save's content";
  // The mark follows the content and not the number of changes: the redo brings back exactly what
  // was saved, so the star goes.
  PressRedoKeys(s);
  EXPECT_EQ(HeaderText(2), "ONE.480");
}

// ---- Quitting ---------------------------------------------------------------

void ChooseQuit(Session& s) {
  ChooseFileItem(s, FileItem::Quit);
  s.WaitIdle();
}

void RequestClose(Session& s) {
  // The request comes from the host side, as from the window's close button, and not through a
  // menu or a key.
  HeadlessDeliver([](void*) { HostRequestClose(); }, nullptr);
  s.WaitIdle();
}

struct QuitCase {
  const char* what;
  void (*quit)(Session& s);
};

// Both ways out go through the same tests and must ask, or not ask, alike.
const QuitCase kQuits[] = {{"File > Quit", ChooseQuit}, {"the close button", RequestClose}};

TEST(Librarian, QuitAndCloseAskFirstWhileABankIsUnsaved) {
  for (const QuitCase& q : kQuits) {
    SCOPED_TRACE(q.what);
    Session s;
    ShowBanks(s, {{"a"}});
    Select(s, 1, 1);
    s.Click(kCopyX, kButtonY);
    q.quit(s);
    ASSERT_TRUE(ShowsMessage("Quit and lose changes ?"));
    ConfirmCancel(s);
    EXPECT_FALSE(s.Ended());
    EXPECT_EQ(BankAt(1).count, 2) << "Cancel goes back with the work kept";
    // The session file is there while the program runs, which gives the check for its absence at
    // the end its meaning.
    ASSERT_TRUE(PathExists(s.SessionFile()));
    q.quit(s);
    ASSERT_TRUE(ShowsMessage("Quit and lose changes ?"));
    s.Click(kConfirmOkX, kDialogButtonY);  // no more input after that: the program ends
    EXPECT_EQ(s.WaitExit(), 0);
    EXPECT_FALSE(PathExists(s.SessionFile())) << "a quit on purpose leaves nothing to restore";
  }
}

// The request is neither lost nor asked on top of the selector: it waits until the selector is
// closed, and Cancel then settles it for good.
TEST(Librarian, ACloseDuringADialogAsksOnceBackOnTheMainScreen) {
  TempDir dir;
  Session s;
  ShowBanks(s, {{"a"}});
  Select(s, 1, 1);
  s.Click(kCopyX, kButtonY);
  ChooseFileItem(s, FileItem::Open);
  ASSERT_TRUE(SelectorOpen());
  RequestClose(s);
  EXPECT_TRUE(SelectorOpen()) << "the selector goes on";
  CancelSelector(s);
  ASSERT_TRUE(ShowsMessage("Quit and lose changes ?"));
  ConfirmCancel(s);
  EXPECT_FALSE(ShowsMessage("Quit and lose changes ?")) << "asked once";
  EXPECT_FALSE(s.Ended());
}

TEST(Librarian, QuitAndCloseWithNothingUnsavedDoNotAsk) {
  for (const QuitCase& q : kQuits) {
    SCOPED_TRACE(q.what);
    Session s;
    ShowBanks(s, {{"a"}});
    Select(s, 1, 1);
    s.Click(kCopyX, kButtonY);
    // Undo takes the copy out again, so the bank counts as unchanged although two commands were
    // given.
    PressUndoKeys(s);  // back to how it started
    q.quit(s);
    EXPECT_EQ(s.WaitExit(), 0);
  }
}

// The close button while the editor is open: with an edit in progress or a
// bank unsaved it asks there; Cancel goes on editing, OK quits.
struct EditorCloseCase {
  const char* what;
  // What there is to lose: a change still in the editor only, or a bank changed before the editor
  // was opened.
  bool edit, bankUnsaved;
  bool asks;
};

TEST(Librarian, TheCloseButtonInTheEditorAsksWhileThereIsSomethingToLose) {
  const EditorCloseCase cases[] = {
      {"an edit in progress", true, false, true},
      {"a bank unsaved", false, true, true},
      {"nothing to lose", false, false, false},
  };
  constexpr int kEditX = 584, kFreqUpX = 20, kFreqUpY = 31;
  for (const EditorCloseCase& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    ShowBanks(s, {{"a", "b"}});
    Select(s, 1, 1);
    if (c.bankUnsaved) s.Click(kCopyX, kButtonY);
    s.Click(kEditX, kButtonY);
    if (c.edit) s.Click(kFreqUpX, kFreqUpY);
    // Taken after the edit, if there is one, so it holds what Cancel must keep in either case.
    const VoiceData edited = EditBuffer();
    RequestClose(s);
    if (!c.asks) {
      EXPECT_EQ(s.WaitExit(), 0);
      // The program has ended without a question, so there is no dialog left to test.
      continue;
    }
    ASSERT_TRUE(ShowsMessage("Quit and lose changes ?"));
    ConfirmCancel(s);
    ASSERT_FALSE(s.Ended());
    EXPECT_TRUE(ShowsText(586, 450, "Done")) << "still in the editor";
    EXPECT_EQ(DataOf(EditBuffer()), DataOf(edited)) << "the edit kept";
    // One more step up on FREQ must reach the edit buffer, which shows that the cancelled question
    // has given the input back to the editor.
    s.Click(kFreqUpX, kFreqUpY);  // the editor's controls answer again
    EXPECT_NE(DataOf(EditBuffer()), DataOf(edited));
    RequestClose(s);
    ASSERT_TRUE(ShowsMessage("Quit and lose changes ?"));
    s.Click(kConfirmOkX, kDialogButtonY);
    EXPECT_EQ(s.WaitExit(), 0);
    EXPECT_FALSE(PathExists(s.SessionFile())) << "a quit on purpose";
  }
}

// The bank is unsaved here, and still no question comes, as nobody may be there to answer it. The
// work is kept in the session file instead, unlike after an OK to the quit question.
TEST(Librarian, ASignalQuitsWithoutAskingAndKeepsTheSession) {
  Session s;
  ShowBanks(s, {{"a"}});
  Select(s, 1, 1);
  s.Click(kCopyX, kButtonY);
  // The program is told of the signal by a plain call, so no real one is raised in the test
  // process.
  HeadlessDeliver([](void*) { HostNoteQuitSignal(); }, nullptr);
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_TRUE(PathExists(s.SessionFile())) << "SIGTERM is no quit on purpose";
}

}  // namespace
