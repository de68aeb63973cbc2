#include "midi/voice_dump.h"

#include "midi/mpu.h"
#include "platform/file_services.h"
#include "platform/keyboard.h"

namespace {

constexpr uint8_t kHeader[] = {0xF0, 0x43, 0x76, 0x00};
constexpr uint8_t kEndOfExclusive = 0xF7;
constexpr int kAnyVoiceNumber = -1;

// One attempt at reading a message, each byte taken from next(); false at the
// first byte that does not fit, which is consumed and not looked at again.
// The EditBuffer takes each voice byte as it arrives.
template <typename NextByte>
bool ReadDumpAttempt(int voiceNumber, NextByte next) {
  for (uint8_t want : kHeader)
    if (next() != want) return false;
  uint8_t h = next(), l = next();
  if (voiceNumber != kAnyVoiceNumber && h * 16 + l != voiceNumber) return false;
  uint8_t sum = static_cast<uint8_t>(h + l);
  for (int k = 1; k <= kVoiceBytes; ++k) {
    h = next();
    l = next();
    VoiceByte(gEditBuffer, k) = static_cast<uint8_t>(h * 16 + l);
    sum = static_cast<uint8_t>(sum + h + l);
  }
  const uint8_t checksum = next();
  const uint8_t end = next();
  return checksum == VoiceChecksum(sum) && end == kEndOfExclusive;
}

}  // namespace

uint8_t VoiceChecksum(uint8_t sumOfNibbles) {
  return (256 - sumOfNibbles) & 0x7F;
}

void BuildVoiceDump(const VoiceData& voice, uint8_t voiceNumber, uint8_t out[kVoiceDumpBytes]) {
  int at = 0;
  for (uint8_t b : kHeader) out[at++] = b;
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
  BuildVoiceDump(gEditBuffer, voiceNumber, message);
  for (uint8_t b : message) MpuWriteData(b);
}

void ReceiveVoiceDump(uint8_t voiceNumber) {
  while (!ReadDumpAttempt(voiceNumber, MpuReadByte))
    if (KeyWaiting()) return;
}

uint8_t ReadFileByte(TextFile* file) {
  return ReadTextChar(file);
}

void ParseVoiceDump(TextFile* file, bool& atEnd) {
  atEnd = false;
  while (!ReadDumpAttempt(kAnyVoiceNumber, [file] { return ReadFileByte(file); })) {
    if (TextFileAtEnd(file)) {
      atEnd = true;
      return;
    }
  }
}
