#pragma once
// The voices last kept in voice memories 1 and 2, for "Resend keeps".
#include "core/voice_bank.h"

void NoteKeptVoice(int keepSlot, const VoiceData& voice);  // slot 1 or 2
// Sends each kept voice to its memory again, each followed by the program
// change that plays it on its channel. False when none was kept.
bool ResendKeptVoices();
// The voice kept in slot 1 or 2; false when none was kept there.
bool KeptVoiceData(int keepSlot, VoiceData& voice);
void ResetKeptVoices();
