/*
 * Writes and reads the single-voice message, in which every voice byte travels as two nibbles,
 * high one first, to stay below 0x80. The reader makes one attempt per call and pulls bytes
 * through the source, so the same code serves live input and memory. Callers repeat attempts on
 * one source, whose held F0 carries over between them.
 */
#include "midi/voice_dump_codec.h"

uint8_t VoiceChecksum(uint8_t sumOfNibbles) {
  // The mask keeps it a data byte: a sum of 100 gives 156 & 127 = 28, and 100 + 28 = 128.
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
  // Starts past the four header bytes, which the checksum leaves out. Wrapping at 256 does no
  // harm, since 256 is a multiple of 128.
  for (int i = 4; i < at; ++i) sum = static_cast<uint8_t>(sum + out[i]);
  out[at++] = VoiceChecksum(sum);
  out[at++] = kEndOfExclusive;
}

namespace {

constexpr uint8_t kFirstRealTime = 0xF8;
constexpr uint8_t kFirstStatus = 0x80;

// The next byte that is not a real-time byte.
bool TakeByte(VoiceDumpSource& source, uint8_t& byte) {
  if (source.holding) {
    source.holding = false;
    byte = source.held;
    return true;
  }
  do
    if (!source.next(source.context, byte)) return false;
  while (byte >= kFirstRealTime);
  return true;
}

// A byte of the message after its F0: false when the source ends or a
// status byte stands there (an F0 is held for the next attempt). With
// endAllowed an F7 is taken too.
bool TakeMessageByte(VoiceDumpSource& source, uint8_t& byte, bool endAllowed = false) {
  if (!TakeByte(source, byte)) return false;
  if (byte == kVoiceDumpHeader[0]) {
    source.holding = true;
    source.held = byte;
    return false;
  }
  return byte < kFirstStatus || (endAllowed && byte == kEndOfExclusive);
}

}  // namespace

bool ReadVoiceDump(VoiceDumpSource& source, int voiceNumber, VoiceData& voice, int* number) {
  auto next = [&source](uint8_t& byte) { return TakeMessageByte(source, byte); };
  uint8_t h, l;
  // A failed first byte is consumed, so repeated attempts step through unrelated bytes one at a
  // time until an F0.
  if (!TakeByte(source, h) || h != kVoiceDumpHeader[0]) return false;
  for (int i = 1; i < 4; ++i)
    if (!next(h) || h != kVoiceDumpHeader[i]) return false;
  if (!next(h) || !next(l)) return false;
  const int numberRead = h * 16 + l;
  if (voiceNumber != kAnyVoiceNumber && numberRead != voiceNumber) return false;
  auto sum = static_cast<uint8_t>(h + l);
  VoiceData scratch;  // the caller's voice changes only for a whole valid message
  for (int k = 1; k <= kVoiceBytes; ++k) {
    if (!next(h) || !next(l)) return false;
    VoiceByte(scratch, k) = static_cast<uint8_t>(h * 16 + l);
    sum = static_cast<uint8_t>(sum + h + l);
  }
  uint8_t checksum, end;
  // Only the last byte may be F7; an earlier one ends the attempt as a message cut short.
  if (!next(checksum) || !TakeMessageByte(source, end, true)) return false;
  if (checksum != VoiceChecksum(sum) || end != kEndOfExclusive) return false;
  voice = scratch;
  if (number) *number = numberRead;
  return true;
}

namespace {

struct ByteCursor {
  const uint8_t* bytes;
  size_t size, at;
};

bool NextFromBytes(void* context, uint8_t& byte) {
  auto& c = *static_cast<ByteCursor*>(context);
  if (c.at == c.size) return false;
  byte = c.bytes[c.at++];
  return true;
}

}  // namespace

std::vector<VoiceData> FindVoiceDumps(const uint8_t* bytes, size_t size) {
  std::vector<VoiceData> voices;
  ByteCursor cursor = {bytes, size, 0};
  VoiceDumpSource source = {NextFromBytes, &cursor};
  for (;;) {
    VoiceData voice;
    // A failed attempt alone does not end the search, as more messages may follow. Nor do used-up
    // bytes while an F0 is held: one more attempt takes it and fails, and then the loop ends.
    if (ReadVoiceDump(source, kAnyVoiceNumber, voice))
      voices.push_back(voice);
    else if (cursor.at == size && !source.holding)
      break;
  }
  return voices;
}
