#pragma once
// The voices marked as Evolve's parents. A mark belongs to the voice it was
// put on: it shows on its row while that row still holds that voice (name
// and data), and goes when the voice is moved, changed or replaced.
#include "core/voice_bank.h"

void ToggleParentMark(int bank, int slot);
bool RowMarked(int bank, int slot);
// The marked voices still in place, bank by bank, slot by slot; how many.
int MarkedParents(VoiceSlot parents[kBankCount * kSlotCount]);
void ClearParentMarks();
void ResetParentMarks();
