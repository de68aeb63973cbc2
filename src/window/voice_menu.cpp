/*
 * Carries out a menu's commands for remaking voices. The editing commands copy the selected voice
 * out of its bank, change the copy and hand it to ReplaceSelected, which stores it, redraws its
 * row and plays it. Evolve instead fills a whole bank from one or more parents, and morphing
 * writes straight into the selected slot while its popup is open, so that a mix can be heard
 * before it is accepted. Locks and amounts come from the shared explore choices, read again by
 * each command that needs them.
 */
#include <iterator>
#include <string>

#include "core/kept_voices.h"
#include "core/voice_bank.h"
#include "explore/evolve.h"
#include "explore/explore_random.h"
#include "explore/voice_ops.h"
#include "midi/voice_audition.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/zones.h"
#include "window/explore_popups.h"
#include "window/main_screen.h"
#include "window/menus.h"
#include "window/parent_marks.h"
#include "window/voice_commands.h"

namespace {

constexpr char kRandomName[] = "Random";
constexpr char kNoTwoKeeps[] = "Keep two voices first !";
constexpr char kAllKept[] = "Every group is kept unchanged !";

// The selected voice as it now is, sent and played.
void AuditionSelected() {
  const Selection at = CurrentSelection();
  CopyVoiceToEditBuffer(at.bank, at.slot);
  AuditionVoice(EditBuffer());
}

// The pointer is hidden while the row and its frame are drawn; MouseHide and MouseShow must stay
// paired.
void RedrawSelectedRow() {
  const Selection at = CurrentSelection();
  MouseHide();
  DrawRow(at.bank, at.slot);
  DrawRowFrame(at.bank, at.slot);
  MouseShow();
}

// The selected voice becomes voice (named name, or keeping its name).
void ReplaceSelected(const VoiceData& voice, const VoiceName* name) {
  const Selection at = CurrentSelection();
  VoiceSlot& slot = SlotAt(at.bank, at.slot);
  slot.data = voice;
  if (name) slot.name = *name;
  RedrawSelectedRow();
  // Comes after the store, because AuditionSelected reads the voice back from the slot.
  AuditionSelected();
}

// Returns a copy, so a command can change it freely and the bank stays as it was until
// ReplaceSelected. The caller must have made sure of a selection.
VoiceData SelectedData() {
  const Selection at = CurrentSelection();
  return SlotAt(at.bank, at.slot).data;
}

void InitSelected() {
  if (!RequireSelection()) return;
  VoiceName name;
  name.Assign(kInitVoiceName);
  ReplaceSelected(InitVoice(), &name);
}

// Every group kept unchanged: nothing to change, so neither name nor bank
// changes; said as Evolve says it.
bool RefuseAllKept() {
  if (!AllGroupsLocked(CurrentExploreChoices().locks)) return false;
  MessageBox(kAllKept);
  return true;
}

void RandomizeSelected() {
  // The selection is asked for first, so with none selected the message about kept groups is not
  // shown as well.
  if (!RequireSelection() || RefuseAllKept()) return;
  VoiceData voice = SelectedData();
  RandomizeVoice(voice, CurrentExploreChoices().locks, ExploreRandom());
  VoiceName name;
  name.Assign(kRandomName);
  ReplaceSelected(voice, &name);
}

void MutateSelected() {
  // The locks are tested only once the popup has closed, so the test sees the choices as they then
  // stand.
  if (!RequireSelection() || !RunMutatePopup() || RefuseAllKept()) return;
  const ExploreChoices& c = CurrentExploreChoices();
  VoiceData voice = SelectedData();
  MutateVoice(voice, kAmounts[c.amount], c.locks, ExploreRandom());
  const Selection at = CurrentSelection();
  // Made from the old name, so it must be read before ReplaceSelected overwrites it.
  const VoiceName name = MutatedName(SlotAt(at.bank, at.slot).name.View());
  ReplaceSelected(voice, &name);
}

// Evolve's parents: the marked voices, else the selected one.
int EvolveParents(VoiceSlot parents[kBankCount * kSlotCount]) {
  // Marks win over the selection. A result of 0 means neither was there, and RequireSelection has
  // already said so.
  const int marked = MarkedParents(parents);
  if (marked > 0) return marked;
  if (!RequireSelection()) return 0;
  const Selection at = CurrentSelection();
  parents[0] = SlotAt(at.bank, at.slot);
  return 1;
}

void EvolveIntoBank() {
  VoiceSlot parents[kBankCount * kSlotCount];
  // The parents are copies, so the bank about to be filled may be one they came from.
  const int count = EvolveParents(parents);
  if (count == 0 || !RunEvolvePopup()) return;
  const ExploreChoices& c = CurrentExploreChoices();
  if (RefuseAllKept()) return;
  const int bank = c.evolveBank;
  // An empty bank is filled without asking.
  if (BankAt(bank).count > 0 && !ConfirmBox("Replace bank " + std::to_string(bank) + " ?")) return;
  EvolveRequest request;
  request.parents = parents;
  request.parentCount = count;
  request.amount = kAmounts[c.amount];
  request.locks = c.locks;
  VoiceSlot children[kEvolveChildren];
  EvolveChildren(request, ExploreRandom(), children);
  Bank& into = BankAt(bank);
  for (int s = 0; s < kEvolveChildren; ++s) into.slots[s] = children[s];
  into.count = kEvolveChildren;
  ClearParentMarks();  // the next round breeds from the marks put on these
  // Ordinals count from 1 and slots from 0, so this selects the first child, slots[0], which
  // AuditionSelected then plays.
  SetSelection(bank, 1);
  DrawBanks();
  AuditionSelected();
}

// The two KEEP voices Morph moves between while its popup is open.
struct MorphEnds {
  VoiceData from, to;
};
// Kept outside RunMorphKeeps because HearMorph is given only a percentage; both ends must be set
// before the popup opens.
MorphEnds gMorph;

// Mixes from the two ends each time, not from the last mix, so moving back and forth adds no
// drift: 25 passes 0.25 to MorphVoices. Only the data changes; the name waits until the popup is
// accepted.
void HearMorph(int percent) {
  const Selection at = CurrentSelection();
  SlotAt(at.bank, at.slot).data = MorphVoices(gMorph.from, gMorph.to, percent / 100.0);
  AuditionSelected();
}

void RunMorphKeeps() {
  if (!RequireSelection()) return;
  const KeptVoice &from = KeptVoiceAt(1), &to = KeptVoiceAt(2);
  if (!from.kept || !to.kept) {
    MessageBox(kNoTwoKeeps);
    return;
  }
  gMorph.from = from.voice;
  gMorph.to = to.voice;
  const Selection at = CurrentSelection();
  // The whole slot is saved before the popup opens, since HearMorph overwrites its data; a
  // cancelled popup puts it back.
  const VoiceSlot before = SlotAt(at.bank, at.slot);
  int percent = 50;
  if (!RunMorphPopup(percent, HearMorph)) {
    SlotAt(at.bank, at.slot) = before;
    return;
  }
  const VoiceName name = MorphName(from.name.View(), to.name.View(), percent);
  // Mixed anew from percent, so the stored voice does not depend on what HearMorph last wrote.
  ReplaceSelected(MorphVoices(gMorph.from, gMorph.to, percent / 100.0), &name);
}

void ToggleSelectedMark() {
  if (!RequireSelection()) return;
  const Selection at = CurrentSelection();
  ToggleParentMark(at.bank, at.slot);
  // A mark leaves the voice's data alone, so the row is redrawn but nothing is sent or played.
  RedrawSelectedRow();
}

void SwapSelected() {
  if (!RequireSelection()) return;
  VoiceData voice = SelectedData();
  SwapOperators(voice);
  ReplaceSelected(voice, nullptr);
}

void CopySelectedOperator(FieldOperator from) {
  if (!RequireSelection()) return;
  VoiceData voice = SelectedData();
  CopyOperator(voice, from);
  ReplaceSelected(voice, nullptr);
}

void CopyModulatorToCarrier() {
  CopySelectedOperator(FieldOperator::Modulator);
}

void CopyCarrierToModulator() {
  CopySelectedOperator(FieldOperator::Carrier);
}

// Every row but Evolve asks for a selection first: Evolve's parents may be
// marked voices with none selected.
constexpr MenuRow kVoiceRows[] = {
    {"Init voice", InitSelected},
    {"Randomize", RandomizeSelected},
    {"Mutate...", MutateSelected},
    {"Morph keeps...", RunMorphKeeps},
    {"Evolve...", EvolveIntoBank},
    {"Mark parent", ToggleSelectedMark},
    {nullptr},
    {"Swap operators", SwapSelected},
    {"Copy modulator to carrier", CopyModulatorToCarrier},
    {"Copy carrier to modulator", CopyCarrierToModulator},
};

}  // namespace

// Fixed at compile time, so it is ready before any start-up code runs. The row count is taken from
// the array, so a new row needs no change here.
constinit const Menu kVoiceMenu = {kZoneVoice, 415, kVoiceRows, std::size(kVoiceRows)};
