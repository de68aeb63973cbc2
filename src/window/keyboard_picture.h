#pragma once
// The keyboard picture on the main screen: four octaves from note 36, so
// middle C (60) is the first key of the third octave. It plays: a press of
// the left button on a key sends its note on channel 1 (the auditioned
// voice) and the release its note-off, a drag plays each key in turn; the
// right button plays into the MIDI thru as if a keyboard sent the note on
// channel 2, so the split gives KEEP 1's voice below 60 and KEEP 2's from 60
// up. Keys are shown inverted while they sound, from the mouse and from MIDI
// in alike. The whole picture is one zone (after the main screen's others),
// never inverted as a whole; the key is found from the position inside it.
#include <cstdint>

#include "ui/zones.h"

constexpr int kPictureLowestNote = 36;
constexpr int kPictureKeys = 48;
constexpr uint8_t kPictureVelocity = 100;

void DrawKeyboardPicture();  // the keys drawn afresh, none shown pressed
// Adds the picture's zone as the next one; its code is KeyboardPictureZone().
void RegisterKeyboardPicture();
ZoneCode KeyboardPictureZone();  // kNoZone before the first registration

// The note of the key at a screen position; -1 where there is none (the
// gaps between keys, outside the picture).
int KeyboardPictureNoteAt(int x, int y);

// After the press that hit the picture's zone: plays the keys under the
// pointer until every button is released.
void PlayKeyboardPicture();

// Notes which keys MIDI in holds down, from every byte the thru takes
// (running status included).
void NoteMidiInByte(uint8_t byte);
// Shows every key inverted that sounds and no other; the main screen's wait
// runs it, while the picture is on screen.
void ShowSoundingKeys();
bool KeyShownPressed(int note);

// No key held or shown, no zone, MIDI in's running status forgotten.
void ResetKeyboardPicture();
