#pragma once
// The 72-byte single-voice system-exclusive message and its three codecs.
#include <cstdint>

#include "app/voice_bank.h"

struct TextFile;

constexpr int kVoiceDumpBytes = 72;

// The message for a voice, as SendVoiceDump sends it and Export writes it.
void BuildVoiceDump(const VoiceData& voice, uint8_t voiceNumber, uint8_t out[kVoiceDumpBytes]);
uint8_t VoiceChecksum(uint8_t sumOfNibbles);

void SendVoiceDump(uint8_t voiceNumber);
void ReceiveVoiceDump(uint8_t voiceNumber);
void ParseVoiceDump(TextFile* file, bool& atEnd);
uint8_t ReadFileByte(TextFile* file);
