#pragma once
// Bank contents for tests: names per bank, with voice data that differs per voice.
#include <string>
#include <vector>

#include "core/voice_bank.h"

using BankNames = std::vector<std::vector<std::string>>;

// Voice data of the k-th voice put in by SetBanks (1-based ordinal).
VoiceData TestVoice(int ordinal);

// Replaces the four banks' counts, names and data (up to four banks given).
void SetBanks(const BankNames& banks);

class Session;
// Sets the banks on the program's thread as the start of the history (no
// step to undo, no bank unsaved), redraws them and lets the main loop
// register its zones anew (one click on the inert "Midi" title).
void ShowBanks(Session& s, const BankNames& banks);
