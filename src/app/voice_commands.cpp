/*
 * Carries out the commands on single voices, keeping bank, screen and instrument in step.
 * Selecting frames the row, copies the voice to the edit buffer, then sends a dump and plays a
 * note. Delete, name and keep first pass RequireSelection. The selection is shared state that
 * SelectAndAudition sets and DeleteSelectedVoice clears.
 */
#include "app/voice_commands.h"

#include <string>

#include "app/main_screen.h"
#include "core/voice_bank.h"
#include "midi/audition_note.h"
#include "midi/mpu.h"
#include "midi/voice_dump.h"
#include "ui/dialogs.h"
#include "ui/line_editor.h"
#include "ui/mouse.h"

namespace {

constexpr char kNoSoundSelected[] = "No sound selected !";

// Voice memory n of the instrument plays as program 100 + n on channel n + 1.
constexpr uint8_t kProgramChanges[][2] = {{0xC0, 0x64}, {0xC1, 0x65}, {0xC2, 0x66}};

// memory is 0 to 2; 2 sends 0xC2 0x66, program 102 on channel 3.
void SendProgramChange(int memory) {
  MpuWriteData(kProgramChanges[memory][0]);
  MpuWriteData(kProgramChanges[memory][1]);
}

// Needs a selection, so callers go through RequireSelection first.
const VoiceName& SelectedName() {
  const Selection at = CurrentSelection();
  return SlotAt(at.bank, at.slot).name;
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
    // The old row is drawn again so that only the new one carries the frame.
    DrawRow(old.bank, old.slot);
  }
  const Selection where = LocateVoice(ordinal);
  SetSelection(where.bank, where.slot);
  DrawRowFrame(where.bank, where.slot);
  MouseShow();
  CopyVoiceToEditBuffer(where.bank, where.slot);
  EndAuditionNote();
  SendVoiceDump(0);
  SendProgramChange(0);
  PlayAuditionNote();
}

void DeleteSelectedVoice() {
  if (!RequireSelection()) return;
  const std::string question = "Delete '" + std::string(SelectedName().View()) + "' ?";
  if (!ConfirmBox(question)) return;
  const Selection at = CurrentSelection();
  RemoveVoice(at.bank, at.slot);
  // With its voice gone the selection is dropped, so RequireSelection refuses until another is
  // picked.
  ClearSelection();
  DrawBanks();
}

void NameSelectedVoice() {
  if (!RequireSelection()) return;
  MouseHide();
  const Selection at = CurrentSelection();
  const Rect box = RowNameBox(at.bank, at.slot);
  std::string text(SelectedName().View());
  EditLine(box.x1, box.y1, box.x2, box.y2, text);
  // EditLine works on a copy of the name; the bank changes only here.
  RenameVoice(at.bank, at.slot, text);
  MouseShow();
}

void KeepSelectedVoice(int keepSlot) {
  if (!RequireSelection()) return;
  MpuFlushInput();
  for (int memory = 0; memory < 3; ++memory) SendProgramChange(memory);
  SendVoiceDump(static_cast<uint8_t>(keepSlot));
  MpuFlushInput();
  MouseHide();
  WriteKeptName(keepSlot, SelectedName().View());
  MouseShow();
}
