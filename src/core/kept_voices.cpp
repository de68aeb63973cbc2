/*
 * Holds the kept voices in one static array that starts zeroed, hence empty. Slots are numbered
 * from 1 without a range check, so callers must pass 1 or 2.
 */
#include "core/kept_voices.h"

namespace {

KeptVoice gKept[kKeepSlots];

}  // namespace

const KeptVoice& KeptVoiceAt(int keepSlot) {
  return gKept[keepSlot - 1];
}

void KeepVoice(int keepSlot, const VoiceData& voice, std::string_view name) {
  KeptVoice& k = gKept[keepSlot - 1];
  k.kept = true;
  k.voice = voice;
  k.name.Assign(name);
}

void PutKeptVoice(int keepSlot, const KeptVoice& kept) {
  gKept[keepSlot - 1] = kept;
}

bool AnyVoiceKept() {
  for (const KeptVoice& k : gKept)
    if (k.kept) return true;
  return false;
}

void ResetKeptVoices() {
  for (KeptVoice& k : gKept) k = {};
}
