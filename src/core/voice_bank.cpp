/*
 * Keeps the single set of banks, the selection, the current bank and the edit buffer, handed out
 * by reference or copy. Bank and slot numbers count from 1 and are not range-checked here, so
 * callers must pass valid ones. A bank's count decides which slots are live: removing or emptying
 * lowers it and leaves old voice data behind. The selection does not follow voices that shift.
 */
#include "core/voice_bank.h"

#include <cstring>

namespace {

BankSet gBankSet;
uint8_t gCurrentBank = 1;
Selection gSelection{0, 0};
VoiceData gEditBuffer{};

}  // namespace

Bank& BankAt(int b) {
  return gBankSet.banks[b - 1];
}

VoiceSlot& SlotAt(int b, int s) {
  return gBankSet.banks[b - 1].slots[s - 1];
}

const BankSet& AllBanks() {
  return gBankSet;
}

int CurrentBank() {
  return gCurrentBank;
}

Selection CurrentSelection() {
  return gSelection;
}

VoiceData& EditBuffer() {
  return gEditBuffer;
}

void ResetBankSet() {
  gCurrentBank = 1;
  gSelection = {0, 0};
  for (Bank& bank : gBankSet.banks) {
    bank.count = 0;
    bank.fileName.Assign("");
    bank.filePath.Assign("");
  }
}

// Takes each bank's count off the ordinal until the rest fits: with counts 3 and 5, ordinal 7
// becomes 4 and gives bank 2, slot 4. An ordinal past the last voice ends in bank 4 with a slot
// above its count.
Selection LocateVoice(int ordinal) {
  int bank = 1;
  while (bank < kBankCount && BankAt(bank).count < ordinal) {
    ordinal -= BankAt(bank).count;
    ++bank;
  }
  return {static_cast<uint8_t>(bank), static_cast<uint8_t>(ordinal)};
}

bool HasSelection() {
  return gSelection.bank != 0 || gSelection.slot != 0;
}

bool HasVisibleSelection() {
  // HasSelection goes first, since bank 0 would index before the array.
  return HasSelection() && gSelection.slot <= BankAt(gSelection.bank).count;
}

void SetSelection(int bank, int slot) {
  gSelection = {static_cast<uint8_t>(bank), static_cast<uint8_t>(slot)};
}

void ClearSelection() {
  gSelection = {0, 0};
}

void CopyVoiceToEditBuffer(int bank, int slot) {
  gEditBuffer = SlotAt(bank, slot).data;
}

void StoreVoice(int bank, int slot, const VoiceData& voice, std::string_view name) {
  SlotAt(bank, slot).data = voice;
  SlotAt(bank, slot).name.Assign(name);
}

void RenameVoice(int bank, int slot, std::string_view text) {
  SlotAt(bank, slot).name.Assign(text);
}

void RemoveVoice(int bank, int slot) {
  Bank& b = BankAt(bank);
  if (b.count == 0) return;  // never below zero
  // With 5 voices, removing slot 2 copies slots 3 to 5 down one.
  for (int i = slot; i <= b.count - 1; ++i) b.slots[i - 1] = b.slots[i];
  --b.count;
}

bool AppendVoice(int bank, const VoiceData& voice, std::string_view name) {
  Bank& b = BankAt(bank);
  if (b.count >= kSlotCount) return false;
  ++b.count;
  b.slots[b.count - 1].data = voice;
  b.slots[b.count - 1].name.Assign(name);
  return true;
}

bool InsertVoice(int bank, int slot, VoiceSlot voice) {
  Bank& b = BankAt(bank);
  if (b.count >= kSlotCount) return false;
  // Runs from the top down so no voice is overwritten before it is copied; the full check keeps
  // slots[count] inside the array.
  for (int i = b.count; i >= slot; --i) b.slots[i] = b.slots[i - 1];
  b.slots[slot - 1] = voice;
  ++b.count;
  return true;
}

void EmptyBank(int bank) {
  BankAt(bank).count = 0;
}

void SetBankFileName(int bank, std::string_view text) {
  BankAt(bank).fileName.Assign(text);
}

void SetCurrentBank(int bank) {
  gCurrentBank = static_cast<uint8_t>(bank);
}

void ResetBanks() {
  gBankSet = BankSet{};
  gEditBuffer = VoiceData{};
  // Still needed for the current bank and selection, which live outside BankSet.
  ResetBankSet();
}

bool SameBankContent(const Bank& a, const Bank& b) {
  return a.fileName.View() == b.fileName.View() && a.filePath.View() == b.filePath.View() &&
         SameBankVoices(a, b);
}

bool SameBankVoices(const Bank& a, const Bank& b) {
  if (a.count != b.count) return false;
  for (int s = 0; s < a.count; ++s)
    if (a.slots[s].name.View() != b.slots[s].name.View() ||
        std::memcmp(a.slots[s].data.bytes, b.slots[s].data.bytes, kVoiceBytes) != 0)
      return false;
  return true;
}
