#include "core/bank_history.h"

#include <cstdint>

namespace {

// A state of the banks, with the selection and current bank it had when
// the step that made it ended (arrival) and when the next step began
// (departure). Which file a bank belongs to is no step of its own: the
// present entry follows the files as Save and Name change them, and only a
// step that changed a bank's voices and its file (an Open) takes the file
// along when it is undone or redone.
struct HistoryEntry {
  BankSet banks;
  BankSetView arrival, departure;
  bool fileChanged[kBankCount];  // by the step that made this entry
};

constexpr int kRingSize = kUndoSteps + 1;

struct History {
  HistoryEntry ring[kRingSize];
  // Steps counted from the start; entry n lives at ring[n % kRingSize].
  uint32_t oldest, present, newest;
  Bank clean[kBankCount];
  bool unsaved[kBankCount];  // whatever it holds, until opened or saved
};

// Made at compile time: a dynamic initializer would touch every page of it
// at start, megabytes the process would hold before it needs them.
constinit History gHistory{};

HistoryEntry& EntryAt(uint32_t n) {
  return gHistory.ring[n % kRingSize];
}

bool SameFile(const Bank& a, const Bank& b) {
  return a.fileName.View() == b.fileName.View() && a.filePath.View() == b.filePath.View();
}

// The voices of every bank, and the file of those whose file the step
// between here and there changed; the others keep the file they have now.
void PutBack(const HistoryEntry& entry, const HistoryEntry& step, const BankSetView& view) {
  for (int b = 1; b <= kBankCount; ++b) {
    Bank& bank = BankAt(b);
    const Bank& kept = entry.banks.banks[b - 1];
    if (step.fileChanged[b - 1]) {
      bank = kept;
      continue;
    }
    const BankFileName fileName = bank.fileName;
    const CountedText<kBankPathMax> filePath = bank.filePath;
    bank = kept;
    bank.fileName = fileName;
    bank.filePath = filePath;
  }
  if (view.selection.bank == 0)
    ClearSelection();
  else
    SetSelection(view.selection.bank, view.selection.slot);
  SetCurrentBank(view.currentBank);
}

bool SameVoices(const BankSet& a, const BankSet& b) {
  for (int i = 0; i < kBankCount; ++i)
    if (!SameBankVoices(a.banks[i], b.banks[i])) return false;
  return true;
}

}  // namespace

BankSetView CurrentBankSetView() {
  return {CurrentSelection(), static_cast<uint8_t>(CurrentBank())};
}

void ResetBankHistory() {
  gHistory.oldest = gHistory.present = gHistory.newest = 0;
  HistoryEntry& start = EntryAt(0);
  start.banks = AllBanks();
  start.arrival = start.departure = CurrentBankSetView();
  for (bool& changed : start.fileChanged) changed = false;
  for (int b = 1; b <= kBankCount; ++b) MarkBankClean(b);
}

bool RecordBankStep(const BankSetView& before) {
  HistoryEntry& present = EntryAt(gHistory.present);
  if (SameVoices(AllBanks(), present.banks)) {
    // A save or a new name: the present state now belongs to that file.
    for (int b = 1; b <= kBankCount; ++b) {
      present.banks.banks[b - 1].fileName = BankAt(b).fileName;
      present.banks.banks[b - 1].filePath = BankAt(b).filePath;
    }
    return false;
  }
  present.departure = before;
  bool fileChanged[kBankCount];
  for (int b = 1; b <= kBankCount; ++b)
    fileChanged[b - 1] = !SameFile(present.banks.banks[b - 1], BankAt(b));
  gHistory.newest = ++gHistory.present;
  if (gHistory.newest - gHistory.oldest >= kRingSize) ++gHistory.oldest;
  HistoryEntry& made = EntryAt(gHistory.present);
  made.banks = AllBanks();
  made.arrival = made.departure = CurrentBankSetView();
  for (int b = 0; b < kBankCount; ++b) made.fileChanged[b] = fileChanged[b];
  return true;
}

bool UndoBankStep() {
  if (gHistory.present == gHistory.oldest) return false;
  const HistoryEntry& step = EntryAt(gHistory.present--);
  PutBack(EntryAt(gHistory.present), step, EntryAt(gHistory.present).departure);
  return true;
}

bool RedoBankStep() {
  if (gHistory.present == gHistory.newest) return false;
  const HistoryEntry& step = EntryAt(++gHistory.present);
  PutBack(step, step, step.arrival);
  return true;
}

void MarkBankClean(int bank) {
  gHistory.clean[bank - 1] = BankAt(bank);
  gHistory.unsaved[bank - 1] = false;
}

void MarkBankUnsaved(int bank) {
  gHistory.unsaved[bank - 1] = true;
}

bool BankChanged(int bank) {
  return gHistory.unsaved[bank - 1] || !SameBankContent(BankAt(bank), gHistory.clean[bank - 1]);
}

bool AnyBankChanged() {
  for (int b = 1; b <= kBankCount; ++b)
    if (BankChanged(b)) return true;
  return false;
}
