#include "window/voice_commands.h"

#include <string>

#include "core/kept_voices.h"
#include "core/voice_bank.h"
#include "midi/mpu.h"
#include "midi/voice_audition.h"
#include "midi/voice_dump.h"
#include "platform/keyboard.h"
#include "ui/dialogs.h"
#include "ui/line_editor.h"
#include "ui/mouse.h"
#include "ui/zones.h"
#include "window/main_screen.h"

namespace {

constexpr char kNoSoundSelected[] = "No sound selected !";
constexpr char kBankIsFull[] = "Bank is full !";

const VoiceName& SelectedName() {
  const Selection at = CurrentSelection();
  return SlotAt(at.bank, at.slot).name;
}

// Where a voice from (fromBank, fromSlot) would stand if moved (or copied)
// before row slot of bank: that row, at most the bank's end; a move down its
// own bank lands one higher, as its old row closes. 0 when it would not move.
int LandingSlot(int fromBank, int fromSlot, int bank, int slot, bool copy) {
  const int count = BankAt(bank).count;
  if (!copy && bank == fromBank) {
    if (slot > count) slot = count + 1;
    if (slot > fromSlot) --slot;
    return slot == fromSlot ? 0 : slot;
  }
  return slot > count ? count + 1 : slot;
}

bool HasRoom(int fromBank, int bank, bool copy) {
  return BankAt(bank).count < kSlotCount || (!copy && bank == fromBank);
}

// Moves or copies the selected voice to stand at landing (from LandingSlot)
// in bank. The selection follows a moved voice and stays on a copied one.
void PlaceSelectedVoice(int bank, int landing, bool copy) {
  const Selection from = CurrentSelection();
  const VoiceSlot voice = SlotAt(from.bank, from.slot);
  if (copy) {
    InsertVoice(bank, landing, voice);
    const bool pushedDown = bank == from.bank && landing <= from.slot;
    SetSelection(from.bank, from.slot + (pushedDown ? 1 : 0));
  } else {
    RemoveVoice(from.bank, from.slot);
    InsertVoice(bank, landing, voice);
    SetSelection(bank, landing);
  }
}

// Where a drag's bar stands: the row it lies over the top line of; bank 0
// for none.
struct Landing {
  int bank = 0, slot = 0;
};

// The bar for the pointer at (x, y): none where a release would change nothing.
Landing LandingAt(int x, int y, bool copy) {
  const Selection from = CurrentSelection();
  int bank, slot;
  if (!RowAtPoint(x, y, bank, slot) || (bank == from.bank && slot == from.slot)) return {};
  if (!HasRoom(from.bank, bank, copy)) return {};
  const int landing = LandingSlot(from.bank, from.slot, bank, slot, copy);
  if (landing == 0) return {};
  // The bar shows the gap the voice goes into, in the bank as it is now.
  const bool below = !copy && bank == from.bank && landing >= from.slot;
  return {bank, below ? landing + 1 : landing};
}

void ShowLanding(Landing& shown, const Landing& wanted) {
  if (shown.bank == wanted.bank && shown.slot == wanted.slot) return;
  if (shown.bank != 0) InvertLandingBar(shown.bank, shown.slot);
  if (wanted.bank != 0) InvertLandingBar(wanted.bank, wanted.slot);
  shown = wanted;
}

// A landing as a held-button wait's cell: the bar's bank and row in one
// number, 0 for no bar.
constexpr int kLandingCellsPerBank = 64;  // more than a bank's rows and the gap below
constexpr int kNoLandingCell = 0;

int LandingCellAt(int16_t x, int16_t y) {
  const Landing at = LandingAt(x, y, CtrlHeld());
  return at.bank == 0 ? kNoLandingCell : at.bank * kLandingCellsPerBank + at.slot;
}

Landing LandingOfCell(int cell) {
  if (cell == kNoLandingCell) return {};
  return {cell / kLandingCellsPerBank, cell % kLandingCellsPerBank};
}

void CopyOrMoveToCurrentBank(bool copy) {
  if (!RequireSelection()) return;
  const Selection from = CurrentSelection();
  const int bank = CurrentBank();
  if (!HasRoom(from.bank, bank, copy)) {
    MessageBox(kBankIsFull);
    return;
  }
  const int landing = LandingSlot(from.bank, from.slot, bank, kSlotCount + 1, copy);
  if (landing != 0) PlaceSelectedVoice(bank, landing, copy);
  DrawBanks();
}

}  // namespace

// A selection above its bank's count (after a shorter bank file was opened)
// names a hidden slot: the commands treat it as none.
bool RequireSelection() {
  if (HasVisibleSelection()) return true;
  MessageBox(kNoSoundSelected);
  return false;
}

void SelectAndAudition(int ordinal) {
  MouseHide();
  if (HasSelection()) {
    const Selection old = CurrentSelection();
    DrawRow(old.bank, old.slot);
  }
  const Selection where = LocateVoice(ordinal);
  SetSelection(where.bank, where.slot);
  DrawRowFrame(where.bank, where.slot);
  MouseShow();
  CopyVoiceToEditBuffer(where.bank, where.slot);
  AuditionVoice(EditBuffer());
}

void DeleteSelectedVoice() {
  if (!RequireSelection()) return;
  const std::string question = "Delete '" + std::string(SelectedName().View()) + "' ?";
  if (!ConfirmBox(question)) return;
  const Selection at = CurrentSelection();
  RemoveVoice(at.bank, at.slot);
  ClearSelection();
  DrawBanks();
}

constexpr char kNameNeeded[] = "A voice needs a name !";
constexpr char kNameTooLong[] = "Names take 16 characters !";
constexpr char kNoCode[] = "Character not in code page 437 !";

void NameSelectedVoice() {
  if (!RequireSelection()) return;
  MouseHide();
  const Selection at = CurrentSelection();
  const Rect box = RowNameBox(at.bank, at.slot);
  std::string text(SelectedName().View());
  const LineEdit edit = EditLine(box.x1, box.y1, box.x2, box.y2, text);
  MouseShow();
  // A name is not emptied, nor cut, without a word.
  if (text.empty()) {
    MessageBox(kNameNeeded);
    MouseHide();
    DrawRow(at.bank, at.slot);
    DrawRowFrame(at.bank, at.slot);
    MouseShow();
    return;
  }
  RenameVoice(at.bank, at.slot, text);
  // As the banks draw it: the line editor leaves its box plain, also in an
  // inverted selection.
  MouseHide();
  DrawRow(at.bank, at.slot);
  DrawRowFrame(at.bank, at.slot);
  MouseShow();
  if (edit.full) MessageBox(kNameTooLong);
  if (edit.noCode) MessageBox(kNoCode);
}

// The selected voice as its slot holds it, whatever the editor left in the
// edit buffer.
void KeepSelectedVoice(int keepSlot) {
  if (!RequireSelection()) return;
  const Selection at = CurrentSelection();
  const VoiceSlot& slot = SlotAt(at.bank, at.slot);
  MpuFlushInput();
  for (int memory = 0; memory < kPlayedMemories; ++memory) SendProgramChange(memory);
  SendVoiceDump(slot.data, static_cast<uint8_t>(keepSlot));
  KeepVoice(keepSlot, slot.data, slot.name.View());
  MpuFlushInput();
  MouseHide();
  DrawKeptName(keepSlot);
  MouseShow();
}

bool ResendKeptVoices() {
  if (!AnyVoiceKept()) return false;
  for (int slot = 1; slot <= kKeepSlots; ++slot) {
    const KeptVoice& k = KeptVoiceAt(slot);
    if (k.kept) SendVoiceToMemory(k.voice, slot);
  }
  MpuFlushInput();
  return true;
}

void CopySelectedVoice() {
  CopyOrMoveToCurrentBank(true);
}

void MoveSelectedVoice() {
  CopyOrMoveToCurrentBank(false);
}

void DragSelectedVoice() {
  Landing shown;
  HeldPointer held = WaitHeldMove(kNoLandingCell, LandingCellAt);
  while (!held.released) {
    ShowLanding(shown, LandingOfCell(held.cell));
    held = WaitHeldMove(held.cell, LandingCellAt);
  }
  ShowLanding(shown, {});
  const int x = held.x, y = held.y;
  const Selection from = CurrentSelection();
  int bank, slot;
  if (!HasVisibleSelection() || !RowAtPoint(x, y, bank, slot) ||
      (bank == from.bank && slot == from.slot))
    return;
  const bool copy = CtrlHeld();
  if (!HasRoom(from.bank, bank, copy)) {
    MessageBox(kBankIsFull);
    return;
  }
  const int landing = LandingSlot(from.bank, from.slot, bank, slot, copy);
  if (landing == 0) return;
  PlaceSelectedVoice(bank, landing, copy);
  DrawBanks();
}
