/*
 * Keeps a flag and a copy of the voice for each row, and counts a mark only while the row holds an
 * equal voice. A stale mark needs no clearing: it just stops matching.
 */
#include "window/parent_marks.h"

#include <cstring>

namespace {

struct ParentMarks {
  bool marked[kBankCount][kSlotCount];
  VoiceSlot voice[kBankCount][kSlotCount];  // what the row held when marked
};

ParentMarks gMarks;

bool SameVoice(const VoiceSlot& a, const VoiceSlot& b) {
  return a.name.View() == b.name.View() &&
         std::memcmp(a.data.bytes, b.data.bytes, kVoiceBytes) == 0;
}

}  // namespace

bool RowMarked(int bank, int slot) {
  if (slot > BankAt(bank).count || !gMarks.marked[bank - 1][slot - 1]) return false;
  return SameVoice(gMarks.voice[bank - 1][slot - 1], SlotAt(bank, slot));
}

void ToggleParentMark(int bank, int slot) {
  const bool was = RowMarked(bank, slot);
  // A stale flag reads as off, so toggling such a row marks the voice it holds now.
  gMarks.marked[bank - 1][slot - 1] = !was;
  gMarks.voice[bank - 1][slot - 1] = SlotAt(bank, slot);
}

int MarkedParents(VoiceSlot parents[kBankCount * kSlotCount]) {
  int count = 0;
  for (int b = 1; b <= kBankCount; ++b)
    for (int s = 1; s <= kSlotCount; ++s)
      if (RowMarked(b, s)) parents[count++] = SlotAt(b, s);
  return count;
}

void ClearParentMarks() {
  gMarks = ParentMarks{};
}

void ResetParentMarks() {
  ClearParentMarks();
}
