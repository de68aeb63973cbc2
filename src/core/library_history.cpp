#include "core/library_history.h"

#include <cstdint>

namespace {

// A state of the library, with the selection and current bank it had when
// the step that made it ended (arrival) and when the next step began
// (departure).
struct HistoryEntry {
  BankSet banks;
  LibraryView arrival, departure;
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

void PutBack(const HistoryEntry& entry, const LibraryView& view) {
  for (int b = 1; b <= kBankCount; ++b) BankAt(b) = entry.banks.banks[b - 1];
  if (view.selection.bank == 0)
    ClearSelection();
  else
    SetSelection(view.selection.bank, view.selection.slot);
  SetCurrentBank(view.currentBank);
}

bool SameBanks(const BankSet& a, const BankSet& b) {
  for (int i = 0; i < kBankCount; ++i)
    if (!SameBankContent(a.banks[i], b.banks[i])) return false;
  return true;
}

}  // namespace

LibraryView CurrentLibraryView() {
  return {CurrentSelection(), static_cast<uint8_t>(CurrentBank())};
}

void ResetLibraryHistory() {
  gHistory.oldest = gHistory.present = gHistory.newest = 0;
  HistoryEntry& start = EntryAt(0);
  start.banks = AllBanks();
  start.arrival = start.departure = CurrentLibraryView();
  for (int b = 1; b <= kBankCount; ++b) MarkBankClean(b);
}

bool RecordLibraryStep(const LibraryView& before) {
  if (SameBanks(AllBanks(), EntryAt(gHistory.present).banks)) return false;
  EntryAt(gHistory.present).departure = before;
  gHistory.newest = ++gHistory.present;
  if (gHistory.newest - gHistory.oldest >= kRingSize) ++gHistory.oldest;
  HistoryEntry& made = EntryAt(gHistory.present);
  made.banks = AllBanks();
  made.arrival = made.departure = CurrentLibraryView();
  return true;
}

bool UndoLibraryStep() {
  if (gHistory.present == gHistory.oldest) return false;
  --gHistory.present;
  PutBack(EntryAt(gHistory.present), EntryAt(gHistory.present).departure);
  return true;
}

bool RedoLibraryStep() {
  if (gHistory.present == gHistory.newest) return false;
  ++gHistory.present;
  PutBack(EntryAt(gHistory.present), EntryAt(gHistory.present).arrival);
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
