#pragma once
// The single-voice message over MIDI and in files: sent, awaited at MIDI
// in, and sought in a file, all through the one codec.
#include <cstdint>

#include "core/voice_bank.h"
#include "midi/voice_dump_codec.h"

struct TextFile;

void SendVoiceDump(const VoiceData& voice, uint8_t voiceNumber);
// Waits at MIDI in for a valid message for voiceNumber and puts its voice
// into voice; gives up as soon as a key is waiting (the key stays unread),
// also while no byte arrives. True when the message came; else voice is
// unchanged.
bool ReceiveVoiceDump(uint8_t voiceNumber, VoiceData& voice);
// Reads the file on to its next valid message of any voice number and puts
// its voice into voice; false (voice unchanged) when the end of the file
// came first.
bool ParseVoiceDump(TextFile* file, VoiceData& voice);
uint8_t ReadFileByte(TextFile* file);
