/*
 * Keeps a copy of the last voice noted for each of the two memories, so that both can be sent to
 * the MPU again without the bank they came from.
 */
#include "app/kept_voices.h"

#include "midi/mpu.h"
#include "midi/voice_dump_codec.h"

namespace {

struct KeptVoice {
  bool kept;
  VoiceData voice;
};

KeptVoice gKept[2];

// Memory n plays as program 100 + n on channel n + 1.
constexpr uint8_t kProgramChanges[][2] = {{0xC1, 0x65}, {0xC2, 0x66}};

}  // namespace

void NoteKeptVoice(int keepSlot, const VoiceData& voice) {
  // Slots count from 1; a keepSlot other than 1 or 2 would write outside gKept.
  gKept[keepSlot - 1] = {true, voice};
}

bool ResendKeptVoices() {
  bool any = false;
  for (int slot = 1; slot <= 2; ++slot) {
    const KeptVoice& k = gKept[slot - 1];
    if (!k.kept) continue;
    any = true;
    MpuFlushInput();
    uint8_t message[kVoiceDumpBytes];
    BuildVoiceDump(k.voice, static_cast<uint8_t>(slot), message);
    for (uint8_t b : message) MpuWriteData(b);
    for (uint8_t b : kProgramChanges[slot - 1]) MpuWriteData(b);
  }
  if (any) MpuFlushInput();
  return any;
}

bool KeptVoiceData(int keepSlot, VoiceData& voice) {
  const KeptVoice& k = gKept[keepSlot - 1];
  // With nothing kept, the caller's voice is left unchanged.
  if (k.kept) voice = k.voice;
  return k.kept;
}

void ResetKeptVoices() {
  for (KeptVoice& k : gKept) k = {};
}
