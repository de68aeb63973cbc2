#pragma once
// What a whole MIDI message asks of the synthesizer, as the real one answers
// it: a note, a program change, all notes off (controllers 120 and 123),
// any other controller, a pitch bend, a valid single-voice message for one
// of its memories. Every face of the
// built-in instrument (the virtual MPU-401 port, the plug-in) reads its
// messages here; what it then does with them is its own.
#include <cstdint>

#include "core/voice_data.h"

enum class SynthMessageKind : uint8_t {
  kIgnored,
  kNote,
  kProgram,
  kAllNotesOff,
  kController,
  kPitchBend,
  kStoreVoice
};

struct SynthMessage {
  SynthMessageKind kind = SynthMessageKind::kIgnored;
  uint8_t channel = 0;     // 0 to 15
  uint8_t note = 0;        // a note
  uint8_t velocity = 0;    // a note on; as sent (0 for a note off)
  bool on = false;         // a note on with a velocity above 0
  uint8_t program = 0;     // a program change
  uint8_t controller = 0;  // a control change: its number
  uint8_t value = 0;       // a control change: its value
  uint16_t bend = 0;       // a pitch bend: 0 to 16383, 8192 the centre
  uint8_t memory = 0;      // a stored voice: 0 to kVoiceMemoryCount - 1
  VoiceData voice{};       // a stored voice
};

// m holds one whole message (a system exclusive from F0 to its F7). Any
// other system exclusive, a voice message for no memory, and every other
// message are ignored.
SynthMessage ReadSynthMessage(const uint8_t* m, int count);
