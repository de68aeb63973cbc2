#include "platform/rtmidi/midi_api.h"

const char kMidiSystemsTried[] = "no Windows multimedia MIDI";

// The multimedia system's ports (WinMM) are always there, if empty.
RtMidi::Api ChooseMidiApi() {
  try {
    RtMidiOut probe(RtMidi::WINDOWS_MM, "Tavrel probe");
    return RtMidi::WINDOWS_MM;
  } catch (const RtMidiError&) {
  }
  return RtMidi::UNSPECIFIED;
}
