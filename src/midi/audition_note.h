#pragma once
// The audition note: after the bytes of an audition (the voice message, then
// its program change) the program plays the note below and ends it when its
// length is up, so every audition is heard. The note-off falls due on
// a timer that every wait of the toolkit runs (PollAuditionNote in its pass
// hook) and that bounds the host's idle wait, so it comes on time while the
// program waits and costs nothing while no note sounds.
//
// On by default for the built-in instrument, off for a real output (its bytes
// stay as they were); the command line chooses, the user may switch it.
#include <chrono>
#include <cstdint>

#include "midi/voice_memories.h"

// The note, played on the audition memory's channel; the explorer's silence
// check plays it too.
constexpr int kAuditionNote = 60;
constexpr int kAuditionVelocity = 100;
constexpr std::chrono::milliseconds kAuditionNoteLength{500};

constexpr uint8_t kAuditionNoteOn[] = {0x90 + ChannelOfMemory(kAuditionMemory), kAuditionNote,
                                       kAuditionVelocity};
constexpr uint8_t kAuditionNoteOff[] = {0x80 + ChannelOfMemory(kAuditionMemory), kAuditionNote, 0};

void SetAuditionNote(bool on);
bool AuditionNoteEnabled();

// An audition's first step: ends a note still sounding (also when the switch
// was turned off while it sounded).
void EndAuditionNote();
// An audition's last step: ends a note still sounding and, when enabled,
// starts the note and its timer.
void PlayAuditionNote();
// In every wait's pass: sends the note-off once it is due.
void PollAuditionNote();
bool AuditionNoteSounding();

// Off, as for a real output, and no note sounding.
void ResetAuditionNote();
