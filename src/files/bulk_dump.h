#pragma once
// The import of a memory bulk dump from the synthesizer: the wait at MIDI in
// for its voices, which any key ends.
#include <cstdint>

#include "core/voice_bank.h"

// Waits at MIDI in for a valid message for voiceNumber and puts its voice
// into voice; gives up as soon as a key is waiting (the key stays unread),
// also while no byte arrives. True when the message came; else voice is
// unchanged.
bool ReceiveVoiceDump(uint8_t voiceNumber, VoiceData& voice);

struct BulkDumpCount {
  int received;  // valid messages that came
  int added;     // of them, those the current bank had room for
};
// In a box that says how to cancel: appends each voice of the dump to the
// current bank as it comes, until all have come or a key ends the wait (the
// keys waiting are then taken).
BulkDumpCount ReceiveBulkDump();
