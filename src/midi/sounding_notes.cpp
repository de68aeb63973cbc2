#include "midi/sounding_notes.h"

#include <cstring>
#include <initializer_list>

#include "midi/mpu.h"

namespace {

struct SentNotes {
  bool on[16][128];
  uint8_t status;  // the running status; 0 for none
  uint8_t data[2];
  int fill;
};

SentNotes gSent;

constexpr uint8_t kNoteOff = 0x80, kNoteOn = 0x90, kController = 0xB0;
constexpr uint8_t kAllSoundOff = 120, kAllNotesOff = 123;
constexpr uint8_t kReleaseVelocity = 0x40;

int DataBytes(uint8_t status) {
  const uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

void TakeMessage() {
  const int channel = gSent.status & 0x0F;
  switch (gSent.status & 0xF0) {
    case kNoteOn:
      gSent.on[channel][gSent.data[0]] = gSent.data[1] != 0;
      break;
    case kNoteOff:
      gSent.on[channel][gSent.data[0]] = false;
      break;
    case kController:
      if (gSent.data[0] == kAllNotesOff || gSent.data[0] == kAllSoundOff)
        std::memset(gSent.on[channel], 0, sizeof gSent.on[channel]);
      break;
    default:
      break;
  }
}

}  // namespace

void TrackSentByte(uint8_t byte) {
  if (byte >= 0xF8) return;  // real time: between any two bytes
  if (byte >= 0xF0) {
    gSent.status = 0;  // system messages cancel the running status
    return;
  }
  if (byte & 0x80) {
    gSent.status = byte;
    gSent.fill = 0;
    return;
  }
  if (gSent.status == 0) return;
  gSent.data[gSent.fill++] = byte;
  if (gSent.fill < DataBytes(gSent.status)) return;
  gSent.fill = 0;
  TakeMessage();
}

bool NoteSounding(int channel, int note) {
  return gSent.on[channel][note];
}

void SendAllNotesOff() {
  for (uint8_t channel = 0; channel < 16; ++channel)
    for (uint8_t note = 0; note < 128; ++note)
      if (gSent.on[channel][note]) {
        MpuWriteData(kNoteOff | channel);
        MpuWriteData(note);
        MpuWriteData(kReleaseVelocity);
      }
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
