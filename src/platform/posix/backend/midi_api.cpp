#include "platform/rtmidi/midi_api.h"

#include <unistd.h>

#include "platform/rtmidi/jack_server.h"

const char kMidiSystemsTried[] = "no ALSA sequencer, no JACK server";

// ALSA where the sequencer exists (RtMidi would not fall back by itself),
// else JACK when its server runs.
RtMidi::Api ChooseMidiApi() {
  if (access("/dev/snd/seq", R_OK | W_OK) == 0) {
    try {
      RtMidiOut probe(RtMidi::LINUX_ALSA, "Tavrel probe");
      return RtMidi::LINUX_ALSA;
    } catch (const RtMidiError&) {
    }
  }
  return JackServerAnswers() ? RtMidi::UNIX_JACK : RtMidi::UNSPECIFIED;
}
