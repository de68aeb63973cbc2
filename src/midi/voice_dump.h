#pragma once
// The 72-byte single-voice system-exclusive message and its three codecs.
#include <cstdint>

#include "app/voice_bank.h"

struct TextFile;

constexpr int kVoiceDumpBytes = 72;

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
