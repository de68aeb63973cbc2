#pragma once
// Real MIDI ports through RtMidi: the ALSA sequencer where the system has
// one, else a running JACK server. An MPU-401 in UART mode is emulated in
// front of them: status bit 7 tells whether a received byte waits, bit 6
// whether the output can take a byte (it is paced, as on a wire, though at
// four times MIDI's rate), 0x3F is answered with 0xFE, and the bytes written
// are assembled into whole messages for the ports.
#include <string>

#include "platform/mpu_port.h"

struct MidiPortChoice {
  std::string inName;  // a part of an existing port's name; empty for none
  std::string outName;
  bool ownPorts = false;  // create ports for a patchbay where none is named
};

// The names of the ports the program creates: client "Tavrel in" with the
// input port "Tavrel", client "Tavrel out" with the output port "Tavrel".
constexpr char kOwnInClient[] = "Tavrel in";
constexpr char kOwnOutClient[] = "Tavrel out";
constexpr char kOwnPortName[] = "Tavrel";

// Prints the ports on standard output; status 1 when no MIDI system answers.
int ListMidiPorts();

// Opens the ports and installs them as the MPU port. False after a line on
// standard error that names what was not found and lists the ports that do
// exist.
bool OpenMidiPorts(const MidiPortChoice& choice);
void CloseMidiPorts();

extern const MpuPortBackend kRtMidiPort;
