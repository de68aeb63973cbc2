#pragma once
// The banks: four banks of up to 16 named voices, the current bank,
// the selection and the one working voice (the edit buffer).
#include <cstdint>
#include <string_view>

#include "core/counted_text.h"
#include "core/voice_data.h"

constexpr int kBankCount = 4;
constexpr int kBankFileNameMax = 12;
constexpr int kTextMax = 255;
constexpr int kBankPathMax = 4096;

using BankFileName = CountedText<kBankFileNameMax>;

struct Bank {
  VoiceSlot slots[kSlotCount];  // slot s is slots[s - 1]
  uint8_t count;
  BankFileName fileName;  // shown in the header
  // The file it was opened from or saved to, absolute and as on disk (the
  // bytes of its path); Save proposes it. Empty: none.
  CountedText<kBankPathMax> filePath;
};

struct BankSet {
  Bank banks[kBankCount];  // bank b is banks[b - 1]
};

struct Selection {
  uint8_t bank, slot;  // (0, 0): none
};

// The banks exist once; these give their parts.
Bank& BankAt(int b);
VoiceSlot& SlotAt(int b, int s);
const BankSet& AllBanks();
int CurrentBank();
Selection CurrentSelection();
VoiceData& EditBuffer();

void ResetBankSet();
Selection LocateVoice(int ordinal);
bool HasSelection();
void SetSelection(int bank, int slot);
void ClearSelection();
void CopyVoiceToEditBuffer(int bank, int slot);
void StoreVoice(int bank, int slot, const VoiceData& voice, std::string_view name);
void RenameVoice(int bank, int slot, std::string_view text);
void RemoveVoice(int bank, int slot);
// False, with nothing changed, when the bank holds 16 already.
bool AppendVoice(int bank, const VoiceData& voice, std::string_view name);
// Puts voice before slot (count + 1: at the end), the voices from there on one
// slot down; false, with nothing changed, when the bank holds 16 already.
bool InsertVoice(int bank, int slot, VoiceSlot voice);
void EmptyBank(int bank);
void SetBankFileName(int bank, std::string_view text);
void SetCurrentBank(int bank);

// A selection that names a voice within its bank's count. After a bank file
// with fewer voices was opened into the selected bank, the selection can name
// a hidden slot; the voice commands treat that as no voice selected.
bool HasVisibleSelection();

// Everything to zero, the slots and edit buffer included, as at the start of
// a run (ResetBankSet, at start-up, leaves the slots and edit buffer be).
void ResetBanks();

// Whether two banks hold the same: count, the shown voices' names and data,
// file name and whole file name. Hidden slots and bytes past a text's length
// do not count.
bool SameBankContent(const Bank& a, const Bank& b);
// The same without the file: count, the shown voices' names and data.
bool SameBankVoices(const Bank& a, const Bank& b);
