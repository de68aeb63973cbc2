/*
 * Sorts one complete MIDI message by its status byte and length and fills a SynthMessage from its
 * data bytes. A system exclusive goes through the shared voice dump reader, which pulls its bytes
 * from memory through a small cursor. Whatever fits no case comes back as kIgnored.
 */
#include "midi/synth_messages.h"

#include "midi/voice_dump_codec.h"
#include "midi/voice_memories.h"

namespace {

constexpr uint8_t kAllNotesOffController = 0x7B;
constexpr uint8_t kAllSoundOffController = 0x78;

struct HeldMessage {
  const uint8_t* bytes;
  int count;
  int at;
};

bool NextOfMessage(void* context, uint8_t& byte) {
  HeldMessage& m = *static_cast<HeldMessage*>(context);
  if (m.at == m.count) return false;
  byte = m.bytes[m.at++];
  return true;
}

}  // namespace

SynthMessage ReadSynthMessage(const uint8_t* m, int count) {
  SynthMessage out;
  if (count < 1) return out;
  const uint8_t kind = m[0] & 0xF0;
  out.channel = m[0] & 0x0F;
  if (m[0] == 0xF0) {
    HeldMessage message = {m, count, 0};
    VoiceDumpSource source = {NextOfMessage, &message};
    int number = 0;
    if (!ReadVoiceDump(source, kAnyVoiceNumber, out.voice, &number)) return out;
    // The voice is already filled in by now, but the kind is still kIgnored, so a number of 5 or
    // more stores nothing.
    if (number >= kVoiceMemoryCount) return out;
    out.kind = SynthMessageKind::kStoreVoice;
    out.channel = 0;
    out.memory = static_cast<uint8_t>(number);
  } else if (kind == 0xC0 && count == 2) {
    out.kind = SynthMessageKind::kProgram;
    out.program = m[1];
  } else if (kind == 0xB0 && count == 3 &&
             (m[1] == kAllNotesOffController || m[1] == kAllSoundOffController)) {
    out.kind = SynthMessageKind::kAllNotesOff;
  } else if (kind == 0xB0 && count == 3) {
    out.kind = SynthMessageKind::kController;
    out.controller = m[1];
    out.value = m[2];
  } else if (kind == 0xE0 && count == 3) {
    out.kind = SynthMessageKind::kPitchBend;
    // The low seven bits come first: 0x00 then 0x40 gives 0x40 << 7 = 8192, the centre.
    out.bend = static_cast<uint16_t>(m[1] | m[2] << 7);
  } else if ((kind == 0x80 || kind == 0x90) && count == 3) {
    out.kind = SynthMessageKind::kNote;
    out.note = m[1];
    out.velocity = m[2];
    out.on = kind == 0x90 && m[2] != 0;
  }
  return out;
}
