#pragma once
// The single-voice message over MIDI and in files: sent, and sought in a
// file, through the one codec (the wait for it at MIDI in is the bulk-dump
// import's, in files/).
#include <cstdint>

#include "core/voice_bank.h"
#include "midi/voice_dump_codec.h"

struct TextFile;

void SendVoiceDump(const VoiceData& voice, uint8_t voiceNumber);
// Reads the file on to its next valid message of any voice number and puts
// its voice into voice; false (voice unchanged) when the end of the file
// came first.
bool ParseVoiceDump(TextFile* file, VoiceData& voice);
uint8_t ReadFileByte(TextFile* file);
