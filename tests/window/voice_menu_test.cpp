// The Voice menu through the whole program: each item changes the selected
// voice, auditions it at once and is one step to undo; the locks of the
// Mutate popup; the parents' mark on the rows; Evolve filling a bank.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/midi_bytes.h"
#include "driver/session.h"
#include "driver/voices.h"
#include "editor/screen_probe.h"
#include "explore/evolve.h"
#include "explore/explore_random.h"
#include "explore/voice_ops.h"
#include "files/file_driver.h"
#include "window/menu_driver.h"
#include "window/parent_marks.h"

namespace {

// Drives the Voice menu by clicks in a running session and compares bank slots, drawn rows, pixels
// and MIDI output with what the test works out itself. Expected voices come from calling the
// explore functions directly on an ExploreRng that starts from kSeed, the seed SeedExploreRandom
// hands to the program. Both sides must therefore make the same random draws in the same order,
// and the program is seeded before the menu item is chosen. Slots are copied before a click, since
// the copy feeds the expectation and is later what undo must bring back.
enum VoiceRow {
  kInit = 1,
  kRandomize = 2,
  kMutate = 3,
  kMorph = 4,
  kEvolve = 5,
  kMarkParent = 6,
  // Row 7 is skipped, so these numbers follow the rows of the menu and not the order of this list.
  kSwap = 8,
  kCopyModulator = 9,
  kCopyCarrier = 10,
};

// Screen positions in pixels for Session::Click; the one-button message and the OK/Cancel question
// share the row kDialogButtonY.
constexpr int kUndoX = 478, kButtonY = 336;
constexpr int kDialogOkX = 317, kConfirmOkX = 243, kConfirmCancelX = 390, kDialogButtonY = 268;
// The popups' buttons: Mutate's two rows, Evolve's three, OK at the foot.
constexpr int kMutateOkY = 266, kEvolveOkY = 310, kOkX = 256;
constexpr int kMutateAmountY = 182, kMutateLockY = 226;
constexpr int kEvolveBankY = 182;
constexpr int kAmountX[] = {92, 154, 224, 294};           // 5, 10, 25, 50 %
constexpr int kLockX[] = {100, 170, 236, 330, 440, 520};  // Pitch .. LFO
// Banks count from 1, so bank n is clicked at kBankX[n - 1].
constexpr int kBankX[] = {90, 128, 166, 204};
constexpr uint64_t kSeed = 5;

// The name counts as well as the voice bytes, so an item that changes the data rightly but names
// it wrongly still fails.
bool SameSlot(const VoiceSlot& a, const VoiceSlot& b) {
  return a.name.View() == b.name.View() &&
         std::equal(a.data.bytes, a.data.bytes + kVoiceBytes, b.data.bytes);
}

// One menu item and its expected result; expected gets the slot as it was before the click and a
// freshly seeded generator, which items without chance ignore.
struct ItemCase {
  const char* what;
  int row;
  bool popup;  // Mutate's: OK as it opens (10 %, nothing kept)
  std::function<VoiceSlot(const VoiceSlot&, ExploreRng&)> expected;
};

TEST(VoiceMenu, EachItemChangesTheSelectedVoiceAuditionsItAndIsOneStepToUndo) {
  const ItemCase cases[] = {
      {"Init voice", kInit, false,
       [](const VoiceSlot&, ExploreRng&) { return NamedSlot("Init", InitVoice()); }},
      {"Randomize", kRandomize, false,
       [](const VoiceSlot& v, ExploreRng& rng) {
         // Only the name is replaced here; the data starts from the selected voice, because
         // RandomizeVoice changes a voice in place.
         VoiceSlot out = NamedSlot("Random", v.data);
         RandomizeVoice(out.data, FieldLocks{}, rng);
         return out;
       }},
      {"Mutate", kMutate, true,
       [](const VoiceSlot& v, ExploreRng& rng) {
         // The old name gains an apostrophe, and 0.10 has to match the amount the popup opens
         // with, since the test clicks OK without choosing one.
         VoiceSlot out = NamedSlot("Organ'", v.data);
         MutateVoice(out.data, 0.10, FieldLocks{}, rng);
         return out;
       }},
      {"Swap operators", kSwap, false,
       [](const VoiceSlot& v, ExploreRng&) {
         // The whole slot is copied so that the expected name stays the old one: swapping and
         // copying operators do not rename the voice.
         VoiceSlot out = v;
         SwapOperators(out.data);
         return out;
       }},
      {"Copy modulator to carrier", kCopyModulator, false,
       [](const VoiceSlot& v, ExploreRng&) {
         VoiceSlot out = v;
         CopyOperator(out.data, FieldOperator::Modulator);
         return out;
       }},
      {"Copy carrier to modulator", kCopyCarrier, false,
       [](const VoiceSlot& v, ExploreRng&) {
         VoiceSlot out = v;
         CopyOperator(out.data, FieldOperator::Carrier);
         return out;
       }},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    ShowBanks(s, {{"Piano", "Organ"}});
    s.Run([] { SeedExploreRandom(kSeed); });
    Select(s, 1, 2);
    const VoiceSlot before = SlotAt(1, 2);
    // Starts at the same seed as the program's generator, so both make the same draws as long as
    // nothing else draws in between.
    ExploreRng rng(kSeed);
    const VoiceSlot want = c.expected(before, rng);
    // Drops what was sent so far, so that the audition has to stand at the very front of the
    // output.
    s.ClearMidiOut();
    ChooseMenuRow(s, MenuTitle::Voice, c.row);
    if (c.popup) s.Click(kOkX, kMutateOkY);
    s.Park();
    EXPECT_TRUE(SameSlot(SlotAt(1, 2), want)) << SlotAt(1, 2).name.View();
    // Guards against an empty test: if the item left the voice as it was, the undo check below
    // would pass without proving anything.
    EXPECT_FALSE(SameFields(SlotAt(1, 2).data, before.data));
    // The audition is the voice's message and then a MIDI program change, 0xC0 on the first
    // channel, to program 0x64, that is 100.
    const Bytes heard = Message(want.data, 0) + Bytes{0xC0, 0x64};
    const Bytes out = s.MidiOut();
    // Asserted, because the next line takes heard.size() bytes from out and would run past the end
    // of a shorter output. Bytes after that prefix are not checked.
    ASSERT_GE(out.size(), heard.size());
    EXPECT_EQ(Hex(Bytes(out.begin(), out.begin() + static_cast<long>(heard.size()))), Hex(heard));
    EXPECT_EQ(RowsShown(1), (std::vector<std::string>{"Piano", std::string(want.name.View())}));
    s.Click(kUndoX, kButtonY);
    s.Park();
    EXPECT_TRUE(SameSlot(SlotAt(1, 2), before)) << "one step to undo";
  }
}

TEST(VoiceMenu, WithNoVoiceSelectedEachItemSaysSo) {
  // No Select call comes first, so even the items with a popup must show the message in its place.
  for (const int row : {kInit, kRandomize, kMutate, kMorph, kEvolve, kMarkParent, kSwap,
                        kCopyModulator, kCopyCarrier}) {
    SCOPED_TRACE(row);
    Session s;
    ShowBanks(s, {{"Piano", "Organ"}});
    ChooseMenuRow(s, MenuTitle::Voice, row);
    EXPECT_TRUE(ShowsMessage("No sound selected !"));
    s.Click(kDialogOkX, kDialogButtonY);
    EXPECT_EQ(RowsShown(1), (std::vector<std::string>{"Piano", "Organ"}));
  }
}

// The locks chosen in Mutate's popup keep their groups, in Mutate and in
// Randomize after it.
TEST(VoiceMenu, MutateAndRandomizeKeepTheLockedGroups) {
  Session s;
  ShowBanks(s, {{"Bass"}});
  s.Run([] { SeedExploreRandom(kSeed); });
  Select(s, 1, 1);
  // A copy that carries the expectation through both items: Mutate's result is what Randomize
  // starts from below.
  VoiceData v = SlotAt(1, 1).data;
  ChooseMenuRow(s, MenuTitle::Voice, kMutate);
  s.Click(kAmountX[3], kMutateAmountY);  // 50 %
  s.Click(kLockX[0], kMutateLockY);      // Pitch
  s.Click(kLockX[4], kMutateLockY);      // Envelope
  s.Click(kLockX[1], kMutateLockY);      // Wave, and again: not kept
  s.Click(kLockX[1], kMutateLockY);
  s.Click(kOkX, kMutateOkY);
  s.Park();
  FieldLocks locks;
  locks.group[static_cast<int>(FieldGroup::Pitch)] = true;
  locks.group[static_cast<int>(FieldGroup::Envelope)] = true;
  // One generator serves both calls, because the program's also runs on from Mutate to Randomize;
  // seeding again before RandomizeVoice would give other numbers.
  ExploreRng rng(kSeed);
  MutateVoice(v, 0.50, locks, rng);
  EXPECT_TRUE(std::equal(v.bytes, v.bytes + kVoiceBytes, SlotAt(1, 1).data.bytes));
  ChooseMenuRow(s, MenuTitle::Voice, kRandomize);
  s.Park();
  RandomizeVoice(v, locks, rng);
  EXPECT_TRUE(std::equal(v.bytes, v.bytes + kVoiceBytes, SlotAt(1, 1).data.bytes));
}

// With every group kept Mutate and Randomize change nothing, the name
// neither, and say why as Evolve does.
TEST(VoiceMenu, MutateAndRandomizeWithEveryGroupKeptAreRefused) {
  constexpr char kAllKept[] = "Every group is kept unchanged !";
  Session s;
  ShowBanks(s, {{"Bass"}});
  Select(s, 1, 1);
  const VoiceSlot was = SlotAt(1, 1);
  ChooseMenuRow(s, MenuTitle::Voice, kMutate);
  // One click on each of the six locks, all of them off when the popup opens, leaves every group
  // kept.
  for (const int x : kLockX) s.Click(x, kMutateLockY);
  s.Click(kOkX, kMutateOkY);
  // The message has 31 characters of 8 pixels centred on x 317, so its text starts at 317 - 124 =
  // 193.
  EXPECT_EQ(ReadTextAt(317 - 4 * 31, 230, 31), kAllKept) << "Mutate";
  s.Click(317, 268);
  // Randomize has no popup of its own; it is refused because the locks set in Mutate's popup stay
  // in force although that Mutate was refused too.
  ChooseMenuRow(s, MenuTitle::Voice, kRandomize);
  EXPECT_EQ(ReadTextAt(317 - 4 * 31, 230, 31), kAllKept) << "Randomize";
  s.Click(317, 268);
  s.Park();
  EXPECT_EQ(SlotAt(1, 1).name.View(), "Bass");
  EXPECT_TRUE(std::equal(was.data.bytes, was.data.bytes + kVoiceBytes, SlotAt(1, 1).data.bytes));
}

// The mark of a parent: code page 437's diamond in the 8x8 cell left of the
// name, and no other pixel of the screen changed; marking again takes it off.
TEST(VoiceMenu, MarkParentShowsADiamondLeftOfTheNameAndNothingElse) {
  Session s;
  ShowBanks(s, {{"Piano", "Organ"}, {}, {"Brass"}});
  Select(s, 3, 1);
  s.Park();
  std::vector<uint8_t> before;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) before.push_back(s.Pixel(x, y));
  ChooseMenuRow(s, MenuTitle::Voice, kMarkParent);
  // For row 1 the cell covers x 328 to 335 and y 57 to 64; each further row would lie 16 pixels
  // lower.
  const int markX = 324 + 4, markY = 16 * 1 + 41;
  EXPECT_TRUE(GlyphShown(s, markX, markY, 0x04));
  EXPECT_TRUE(RowMarked(3, 1));
  int changedOutside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool inCell = x >= markX && x < markX + 8 && y >= markY && y < markY + 8;
      // The screen was stored row by row, so pixel (328, 57) is at 640 * 57 + 328 = 36808.
      if (!inCell && s.Pixel(x, y) != before[static_cast<size_t>(640 * y + x)]) ++changedOutside;
    }
  EXPECT_EQ(changedOutside, 0);
  ChooseMenuRow(s, MenuTitle::Voice, kMarkParent);
  // This time the cell itself is counted too: taking the mark off must restore the screen to the
  // last pixel.
  int changed = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      changed += s.Pixel(x, y) != before[static_cast<size_t>(640 * y + x)];
  EXPECT_EQ(changed, 0);
  EXPECT_FALSE(RowMarked(3, 1));
}

TEST(VoiceMenu, EvolveFillsTheBankAfterAskingAndUndoPutsItBack) {
  Session s;
  ShowBanks(s, {{"Brass"}, {}, {"x", "y"}});
  s.Run([] { SeedExploreRandom(kSeed); });
  Select(s, 1, 1);
  const VoiceSlot parent = SlotAt(1, 1);
  // Stops after the popup's OK, since what follows depends on the bank: a question if it holds
  // voices, the new children at once if it is empty.
  auto evolveInto = [&](int bank) {
    ChooseMenuRow(s, MenuTitle::Voice, kEvolve);
    s.Click(kBankX[bank - 1], kEvolveBankY);
    s.Click(kOkX, kEvolveOkY);
  };
  evolveInto(3);
  EXPECT_TRUE(ShowsMessage("Replace bank 3 ?"));
  s.Click(kConfirmCancelX, kDialogButtonY);
  EXPECT_EQ(RowsShown(3), (std::vector<std::string>{"x", "y"}));

  // Seeded afresh although Evolve was already chosen once: the cancelled round must not have drawn
  // any numbers, or the children would differ from these.
  ExploreRng rng(kSeed);
  EvolveRequest r;
  // No row is marked yet, so the selected voice is the only parent; r keeps a pointer to it, not a
  // copy.
  r.parents = &parent;
  r.parentCount = 1;
  VoiceSlot want[kEvolveChildren];
  EvolveChildren(r, rng, want);
  evolveInto(3);
  // Cleared between the popup and the confirmation, so the output begins with the audition of
  // child 1.
  s.ClearMidiOut();
  s.Click(kConfirmOkX, kDialogButtonY);
  s.Park();
  ASSERT_EQ(BankAt(3).count, 16);
  for (int c = 1; c <= 16; ++c) {
    EXPECT_TRUE(SameSlot(SlotAt(3, c), want[c - 1])) << c;
    // The number after the dot has two digits, so the names run from "Brass 1.01" to "Brass 1.16".
    EXPECT_EQ(RowsShown(3)[static_cast<size_t>(c - 1)],
              "Brass 1." + std::string(c < 10 ? "0" : "") + std::to_string(c));
  }
  const Bytes heard = Message(want[0].data, 0) + Bytes{0xC0, 0x64};
  ASSERT_GE(s.MidiOut().size(), heard.size());
  EXPECT_TRUE(std::equal(heard.begin(), heard.end(), s.MidiOut().begin())) << "child 1 heard";

  // Two children marked breed the next round, into an empty bank: no question.
  Select(s, 3, 2);
  ChooseMenuRow(s, MenuTitle::Voice, kMarkParent);
  Select(s, 3, 5);
  ChooseMenuRow(s, MenuTitle::Voice, kMarkParent);
  evolveInto(4);
  s.Park();
  ASSERT_EQ(BankAt(4).count, 16);
  // The parents are "Brass 1.02" and "Brass 1.05": the children keep the stem and the round goes
  // from 1 to 2.
  EXPECT_EQ(SlotAt(4, 1).name.View(), "Brass 2.01");
  EXPECT_FALSE(RowMarked(3, 2)) << "the marks were used";
  s.Click(kUndoX, kButtonY);
  s.Park();
  EXPECT_EQ(BankAt(4).count, 0);
  // The second undo must reach the first Evolve, so marking the two parents in between may not
  // count as a step.
  s.Click(kUndoX, kButtonY);
  s.Park();
  EXPECT_EQ(RowsShown(3), (std::vector<std::string>{"x", "y"}));
}

// Morph: each step pressed is heard at once; OK keeps the step, named after
// both KEEP voices; Cancel puts the voice back; without two keeps it says so.
TEST(VoiceMenu, MorphKeepsHearsEachStepAndKeepsTheOneChosen) {
  constexpr int kMorphStepY = 182, kMorphOkY = 222, kCancelX = 384;
  const int kStepX[] = {91, 133, 179, 225, 271};  // 0, 10, 20, 30, 40 %
  Session s;
  ShowBanks(s, {{"One", "Two", "Three"}});
  Select(s, 1, 3);
  ChooseMenuRow(s, MenuTitle::Voice, kMorph);
  EXPECT_TRUE(ShowsMessage("Keep two voices first !"));
  s.Click(kDialogOkX, kDialogButtonY);
  Select(s, 1, 1);
  s.Click(200, 464);  // KEEP 1
  Select(s, 1, 2);
  s.Click(460, 464);  // KEEP 2
  // The morph goes into a third voice, so both kept voices stay unchanged as its sources.
  Select(s, 1, 3);
  const VoiceSlot before = SlotAt(1, 3);
  const VoiceData a = SlotAt(1, 1).data, b = SlotAt(1, 2).data;
  ChooseMenuRow(s, MenuTitle::Voice, kMorph);
  s.ClearMidiOut();
  s.Click(kStepX[3], kMorphStepY);
  const VoiceData at30 = MorphVoices(a, b, 0.3);
  // Hex gives text, so the prefix is measured on the hex string; only the voice message is
  // compared, not what follows it.
  EXPECT_EQ(Hex(s.MidiOut()).substr(0, Hex(Message(at30, 0)).size()), Hex(Message(at30, 0)));
  // A second step is heard before Cancel, which must go back to the voice from before the popup
  // and not to the step before.
  s.Click(kStepX[1], kMorphStepY);
  s.Click(kCancelX, kMorphOkY);
  s.Park();
  EXPECT_TRUE(SameSlot(SlotAt(1, 3), before)) << "Cancel puts it back";

  ChooseMenuRow(s, MenuTitle::Voice, kMorph);
  s.Click(kStepX[4], kMorphStepY);
  s.Click(kOkX, kMorphOkY);
  s.Park();
  EXPECT_TRUE(SameSlot(SlotAt(1, 3), NamedSlot("One/Two 40%", MorphVoices(a, b, 0.4))));
  // One undo is enough, back to the voice as it was before the popup opened.
  s.Click(kUndoX, kButtonY);
  s.Park();
  EXPECT_TRUE(SameSlot(SlotAt(1, 3), before));
}

}  // namespace
