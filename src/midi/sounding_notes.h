#pragma once
// The notes sounding at MIDI out, as far as the bytes sent tell: every byte
// MpuWriteData sends is followed, running status included, so that "All
// notes off" can end each one with its own note off.
#include <cstdint>

void TrackSentByte(uint8_t byte);
bool NoteSounding(int channel, int note);  // channel 0 to 15
// Sends a note off for every sounding note, then controllers 123 (all notes
// off) and 120 (all sound off) on all 16 channels.
void SendAllNotesOff();
// Only the note off of every sounding note (the thru switched off ends what
// it was sounding).
void SendSoundingNoteOffs();
// Nothing sounding, no status seen.
void ResetSoundingNotes();
