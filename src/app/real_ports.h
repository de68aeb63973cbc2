#pragma once
// The MIDI port service over the real ports and the built-in instrument,
// which the start-up installs for the Ports popup.
#include "state/midi_ports.h"

extern const MidiPortService kRealMidiPorts;
