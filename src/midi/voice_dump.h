#pragma once
// The 72-byte single-voice system-exclusive message and its three codecs.
#include <cstdint>

#include "core/voice_bank.h"

struct TextFile;

constexpr int kVoiceDumpBytes = 72;
constexpr uint8_t kVoiceDumpHeader[] = {0xF0, 0x43, 0x76, 0x00};
constexpr uint8_t kEndOfExclusive = 0xF7;
constexpr int kAnyVoiceNumber = -1;

// The message for a voice, as SendVoiceDump sends it and Export writes it.
void BuildVoiceDump(const VoiceData& voice, uint8_t voiceNumber, uint8_t out[kVoiceDumpBytes]);
// The 7-bit value that makes the sum of the 66 nibble bytes a multiple of 128.
uint8_t VoiceChecksum(uint8_t sumOfNibbles);

void SendVoiceDump(uint8_t voiceNumber);
// Returns once a valid message for voiceNumber is in the EditBuffer, or after
// a failed attempt when a key is waiting (the key stays unread).
void ReceiveVoiceDump(uint8_t voiceNumber);
// The next valid message of any voice number into the EditBuffer; atEnd is
// true when the end of the file came first.
void ParseVoiceDump(TextFile* file, bool& atEnd);
uint8_t ReadFileByte(TextFile* file);

// One attempt at reading a message for voiceNumber (kAnyVoiceNumber: any),
// each byte taken by next(byte), which may return false to give the attempt
// up. False at the first byte that does not fit; that byte is consumed and
// not looked at again. The EditBuffer takes each voice byte as it arrives.
template <typename NextByte>
bool ReadVoiceDumpAttempt(int voiceNumber, NextByte next) {
  uint8_t h, l;
  for (uint8_t want : kVoiceDumpHeader)
    if (!next(h) || h != want) return false;
  if (!next(h) || !next(l)) return false;
  if (voiceNumber != kAnyVoiceNumber && h * 16 + l != voiceNumber) return false;
  auto sum = static_cast<uint8_t>(h + l);
  for (int k = 1; k <= kVoiceBytes; ++k) {
    if (!next(h) || !next(l)) return false;
    VoiceByte(EditBuffer(), k) = static_cast<uint8_t>(h * 16 + l);
    sum = static_cast<uint8_t>(sum + h + l);
  }
  uint8_t checksum, end;
  if (!next(checksum) || !next(end)) return false;
  return checksum == VoiceChecksum(sum) && end == kEndOfExclusive;
}
