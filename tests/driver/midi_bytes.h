#pragma once
// Byte strings for tests of what goes over MIDI.
#include <algorithm>

#include "core/voice_bank.h"
#include "driver/byte_strings.h"
#include "midi/voice_dump.h"

// The single-voice message for a voice, as the program sends and files it.
inline Bytes Message(const VoiceData& v, uint8_t number) {
  Bytes m(kVoiceDumpBytes);
  BuildVoiceDump(v, number, m.data());
  return m;
}

inline bool SameVoice(const VoiceData& a, const VoiceData& b) {
  return std::equal(a.bytes, a.bytes + kVoiceBytes, b.bytes);
}
