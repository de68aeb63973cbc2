#pragma once
// Bank contents for tests: names per bank, with voice data that differs per
// voice; and where the main screen shows a bank's rows and its header.
#include <string>
#include <vector>

#include "core/voice_bank.h"
#include "driver/byte_strings.h"

using BankNames = std::vector<std::vector<std::string>>;

// Voice data of the k-th voice put in by SetBanks (1-based ordinal).
VoiceData TestVoice(int ordinal);

// Replaces the four banks' counts, names and data (up to four banks given).
void SetBanks(const BankNames& banks);

class Session;

// The centre of a voice's row on the main screen.
inline int RowX(int bank) {
  return 162 * (bank - 1) + 76;
}
inline int RowY(int slot) {
  return 16 * slot + 44;
}
// A click on the voice's row.
void Select(Session& s, int bank, int slot);
void ClickHeader(Session& s, int bank);
// The header's 13 characters (a 12-character name and its mark), trailing blanks cut.
std::string HeaderText(int bank);

// Sets the banks on the program's thread as the start of the history (no
// step to undo, no bank unsaved), redraws them and lets the main loop
// register its zones anew (one click on the inert "Midi" title).
void ShowBanks(Session& s, const BankNames& banks);

// A record as a bank file holds it: the name padded with 0x00 to 16 bytes
// (a longer one cut), then the 32 voice bytes.
inline Bytes BankRecord(const std::string& name, const VoiceData& v) {
  Bytes r(kVoiceNameMax, 0);
  for (size_t i = 0; i < name.size() && i < r.size(); ++i) r[i] = static_cast<uint8_t>(name[i]);
  r.insert(r.end(), v.bytes, v.bytes + kVoiceBytes);
  return r;
}
