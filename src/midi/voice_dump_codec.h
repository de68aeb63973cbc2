#pragma once
// The 72-byte single-voice system-exclusive message: its one writer and its
// one reader. Bytes in, a voice out, and back; where the bytes come from and
// where the voice goes is the caller's business.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/voice_data.h"

constexpr int kVoiceDumpBytes = 72;
constexpr uint8_t kVoiceDumpHeader[] = {0xF0, 0x43, 0x76, 0x00};
constexpr uint8_t kEndOfExclusive = 0xF7;
constexpr int kAnyVoiceNumber = -1;

// The message for a voice, as SendVoiceDump sends it and Export writes it.
void BuildVoiceDump(const VoiceData& voice, uint8_t voiceNumber, uint8_t out[kVoiceDumpBytes]);
// The 7-bit value that makes the sum of the 66 nibble bytes a multiple of 128.
uint8_t VoiceChecksum(uint8_t sumOfNibbles);

// Where the reader takes its bytes: next gives the following one, or false
// when none will come (the attempt then fails). Keep one source for a run of
// attempts: it holds the F0 that ended one attempt for the next.
struct VoiceDumpSource {
  bool (*next)(void* context, uint8_t& byte);
  void* context;
  bool holding = false;
  uint8_t held = 0;
};

// One attempt at reading a message for voiceNumber (kAnyVoiceNumber: any).
// Real-time bytes (F8 to FF) are skipped wherever they stand, as MIDI lets
// them stand inside a system exclusive. False at the first byte that does
// not fit: an F0 where a message byte is due is left for the next attempt
// (it starts one); any other byte that does not fit is consumed and not
// looked at again. voice and number (when given) are set only when the
// whole message has arrived and is valid; a failed attempt leaves them.
bool ReadVoiceDump(VoiceDumpSource& source, int voiceNumber, VoiceData& voice,
                   int* number = nullptr);

// Every valid message among bytes, in order, whatever stands between them:
// what Import finds in a file.
std::vector<VoiceData> FindVoiceDumps(const uint8_t* bytes, size_t size);
