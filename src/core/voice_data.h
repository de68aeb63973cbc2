#pragma once
// A voice as data: its 32 bytes and its name, and a bank file's slots of
// them. The sound library and the banks both hold voices this way.
#include <cstdint>

#include "core/counted_text.h"

constexpr int kSlotCount = 16;  // voices in a bank
constexpr int kVoiceBytes = 32;
constexpr int kVoiceNameMax = 16;

// 32 voice bytes, numbered 1 to 32 by VoiceByte.
struct VoiceData {
  uint8_t bytes[kVoiceBytes];
};
inline uint8_t& VoiceByte(VoiceData& voice, int k) {
  return voice.bytes[k - 1];
}
inline uint8_t VoiceByte(const VoiceData& voice, int k) {
  return voice.bytes[k - 1];
}

using VoiceName = CountedText<kVoiceNameMax>;

struct VoiceSlot {
  VoiceData data;
  VoiceName name;
};
