#pragma once
// The phrase recorder: records what comes in at MIDI in (and what the
// keyboard picture plays) with its timing, up to 60 s, plays it back on
// channel 1, and plays it after every audition when the audition choice is
// "Phrase", cut short by the next audition. It plays and records during the
// waits for the user, so the keyboard and the screen stay live: its events
// are sent by the host's recorder timer.
#include <cstdint>
#include <vector>

#include "state/options_file.h"
#include "ui/rect.h"

inline constexpr Rect kRecorderBox = {160, 120, 479, 349};

enum class RecorderState : uint8_t { Idle, Recording, Playing };

void StartRecording();  // forgets the phrase held
void StopRecorder();    // ends a recording or a playback (its notes ended)
void PlayPhrase();      // from its start; a playback under way starts again
void ClearPhrase();
RecorderState CurrentRecorderState();

// The phrase it holds (the options file keeps it); setting one stops a
// recording or playback under way.
void SetRecordedPhrase(std::vector<PhraseEvent> phrase);
const std::vector<PhraseEvent>& RecordedPhrase();

// A whole message the keyboard picture plays, recorded with MIDI in (apart
// from MIDI in's running status), and each byte the thru takes from MIDI in.
void RecordPlayedMessage(const uint8_t* bytes, int count);
void RecordByteFromMidiIn(uint8_t byte);

// After every audition: a phrase under way is cut short, and with the
// choice "Phrase" the phrase starts.
void PlayAfterAudition();

// The Options menu's "Recorder..." dialog.
void RunRecorderDialog();

// Idle, no phrase held, its timer cancelled.
void ResetRecorder();
