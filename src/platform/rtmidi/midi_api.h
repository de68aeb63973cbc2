#pragma once
// Which of RtMidi's systems the ports are opened on, each system's rule in
// its backend/ folder.
#include <rtmidi/RtMidi.h>

// UNSPECIFIED when there is no MIDI system.
RtMidi::Api ChooseMidiApi();
// The systems tried, for the line that says none answers.
extern const char kMidiSystemsTried[];
