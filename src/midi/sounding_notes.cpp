/*
 * Keeps a table of the notes held on each channel, built from the bytes that went out.
 * TrackSentByte feeds an assembler, which hands messages to TakeMessage to set or clear entries.
 * The sending functions read that table and write through MpuWriteData, whose bytes are tracked in
 * turn.
 */
#include "midi/sounding_notes.h"

#include <cstring>
#include <initializer_list>

#include "midi/mpu.h"
#include "platform/midi_assembler.h"

namespace {

struct SentNotes {
  bool on[16][128];
  MidiAssembler sent;  // what went out, message by message
};

SentNotes gSent;

constexpr uint8_t kNoteOff = 0x80, kNoteOn = 0x90, kController = 0xB0;
constexpr uint8_t kAllSoundOff = 120, kAllNotesOff = 123;
constexpr uint8_t kReleaseVelocity = 0x40;

void TakeMessage(const uint8_t* bytes, int count, void*) {
  if (count < 2 || bytes[0] >= 0xF0) return;  // real time and system messages
  const int channel = bytes[0] & 0x0F;
  const uint8_t* data = bytes + 1;
  switch (bytes[0] & 0xF0) {
    case kNoteOn:
      // A note on with velocity 0 ends the note.
      gSent.on[channel][data[0]] = data[1] != 0;
      break;
    case kNoteOff:
      gSent.on[channel][data[0]] = false;
      break;
    case kController:
      if (data[0] == kAllNotesOff || data[0] == kAllSoundOff)
        std::memset(gSent.on[channel], 0, sizeof gSent.on[channel]);
      break;
    default:
      break;
  }
}

}  // namespace

void TrackSentByte(uint8_t byte) {
  AssembleMidiByte(gSent.sent, byte, TakeMessage, nullptr);
}

bool NoteSounding(int channel, int note) {
  return gSent.on[channel][note];
}

void SendSoundingNoteOffs() {
  for (uint8_t channel = 0; channel < 16; ++channel)
    for (uint8_t note = 0; note < 128; ++note)
      if (gSent.on[channel][note]) {
        // Once tracked, these three bytes clear the entry. A failed link drops them untracked, so
        // the note stays marked for a later call.
        MpuWriteData(kNoteOff | channel);
        MpuWriteData(note);
        MpuWriteData(kReleaseVelocity);
      }
}

void SendAllNotesOff() {
  // Must come first: the controllers below clear the table it reads.
  SendSoundingNoteOffs();
  for (uint8_t channel = 0; channel < 16; ++channel)
    for (uint8_t controller : {kAllNotesOff, kAllSoundOff}) {
      MpuWriteData(kController | channel);
      MpuWriteData(controller);
      MpuWriteData(0);
    }
}

void ResetSoundingNotes() {
  gSent = {};
}
