#pragma once
// What KEEP last sent to voice memories 1 and 2: each voice with the name its
// KEEP box shows. Resend keeps sends these, the boxes are drawn from them and
// the session file keeps them.
#include <string_view>

#include "core/voice_bank.h"

constexpr int kKeepSlots = 2;

struct KeptVoice {
  bool kept;  // false: nothing sent yet, the box is empty
  VoiceName name;
  VoiceData voice;
};

const KeptVoice& KeptVoiceAt(int keepSlot);  // slot 1 or 2
void KeepVoice(int keepSlot, const VoiceData& voice, std::string_view name);
// Puts back what a slot held (a restored session).
void PutKeptVoice(int keepSlot, const KeptVoice& kept);
bool AnyVoiceKept();

// Nothing kept.
void ResetKeptVoices();
