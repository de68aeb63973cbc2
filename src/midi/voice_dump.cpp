#include "midi/voice_dump.h"

#include "midi/mpu.h"
#include "platform/file_services.h"
#include "platform/host.h"

namespace {

// Sources that never give up: the interface (its own time-out aside) and a file.
bool NextFromInterface(uint8_t& byte) {
  byte = MpuReadByte();
  return true;
}

}  // namespace

uint8_t VoiceChecksum(uint8_t sumOfNibbles) {
  return (256 - sumOfNibbles) & 0x7F;
}

void BuildVoiceDump(const VoiceData& voice, uint8_t voiceNumber, uint8_t out[kVoiceDumpBytes]) {
  int at = 0;
  for (uint8_t b : kVoiceDumpHeader) out[at++] = b;
  out[at++] = voiceNumber >> 4;
  out[at++] = voiceNumber & 0x0F;
  for (int k = 1; k <= kVoiceBytes; ++k) {
    out[at++] = VoiceByte(voice, k) >> 4;
    out[at++] = VoiceByte(voice, k) & 0x0F;
  }
  uint8_t sum = 0;
  for (int i = 4; i < at; ++i) sum = static_cast<uint8_t>(sum + out[i]);
  out[at++] = VoiceChecksum(sum);
  out[at++] = kEndOfExclusive;
}

void SendVoiceDump(uint8_t voiceNumber) {
  MpuFlushInput();
  uint8_t message[kVoiceDumpBytes];
  BuildVoiceDump(EditBuffer(), voiceNumber, message);
  for (uint8_t b : message) MpuWriteData(b);
}

void ReceiveVoiceDump(uint8_t voiceNumber) {
  while (!ReadVoiceDumpAttempt(voiceNumber, NextFromInterface))
    if (KeyWaiting()) return;
}

uint8_t ReadFileByte(TextFile* file) {
  return ReadTextChar(file);
}

void ParseVoiceDump(TextFile* file, bool& atEnd) {
  atEnd = false;
  auto nextFromFile = [file](uint8_t& byte) {
    byte = ReadFileByte(file);
    return true;
  };
  while (!ReadVoiceDumpAttempt(kAnyVoiceNumber, nextFromFile)) {
    if (TextFileAtEnd(file)) {
      atEnd = true;
      return;
    }
  }
}
