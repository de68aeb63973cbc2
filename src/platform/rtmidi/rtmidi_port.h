#pragma once
// Real MIDI ports through RtMidi: the ALSA sequencer where the system has
// one, else a running JACK server. An MPU-401 in UART mode is emulated in
// front of them: status bit 7 tells whether a received byte waits, bit 6
// whether the output can take a byte (it is paced, as on a wire, though at
// four times MIDI's rate), 0x3F is answered with 0xFE, and the bytes written
// are assembled into whole messages for the ports.
#include <string>
#include <vector>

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

// The ports that exist now, the program's own left out; false when no MIDI
// system answers.
bool ListMidiPortNames(std::vector<std::string>& ins, std::vector<std::string>& outs);
// Opens these ports in place of those open, keeping the interface's UART
// mode; when one cannot be opened, the ports open before are opened again
// and it returns false.
bool SwitchMidiPorts(const MidiPortChoice& choice);

// With JACK the ports are watched while the program runs: a port named in
// the choice that vanishes makes the interface stop answering (the time-out
// tells the user), and when it comes back, or the server comes back after
// it went away, the ports are opened again as they were chosen, the
// program's own ports created again and the named ones connected again.

extern const MpuPortBackend kRtMidiPort;
