#pragma once
// The librarian's history: the changes to the banks as steps to undo and
// redo, and for each bank whether it differs from what it was last opened,
// saved or started with (the "*" in its header).
//
// The main loop notes the selection and current bank before each command and
// calls RecordBankStep after it: a command that changed the banks' voices
// becomes one step, whatever it was. The file a bank belongs to (its header's
// name and path) is no step: Save and Name change it and an undo keeps it,
// except that undoing a step that changed a bank's file too (an Open) brings
// back the file it had before, and redoing it the file it opened. Each step keeps the banks,
// selection and current bank from before it and after it; the states live in a fixed ring, so a
// step costs a copy and no allocation, and the oldest steps fall out once
// kUndoSteps are kept.
#include "core/voice_bank.h"

constexpr int kUndoSteps = 128;

struct BankSetView {
  Selection selection;
  uint8_t currentBank;
};

// No steps; the banks as they stand are the start, and every bank is clean.
void ResetBankHistory();

// The banks' selection and current bank now.
BankSetView CurrentBankSetView();

// If the banks' voices differ from the last state kept, keeps them as a new
// step from before (the selection and current bank when the command began)
// and ends the redo chain. True when a step was kept. Else the last state
// takes the banks' files as they are now.
bool RecordBankStep(const BankSetView& before);

// Puts back the banks, selection and current bank from before the last step
// (after the next undone one); false, with nothing changed, when there is none.
bool UndoBankStep();
bool RedoBankStep();

// The bank as it stands is what its file holds (it was just opened or saved).
void MarkBankClean(int bank);
// The bank differs from its file whatever it holds (restored unsaved work).
void MarkBankUnsaved(int bank);
bool BankChanged(int bank);
bool AnyBankChanged();
