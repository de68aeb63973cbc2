#pragma once
// Turns the byte stream an MPU-401 puts on the wire into complete MIDI
// messages, as a receiver parses it: running status, system exclusive, and
// real-time bytes standing anywhere (also inside a system exclusive, which
// they do not interrupt). Used by the interfaces that deliver messages
// rather than bytes.
#include <cstdint>

constexpr int kMidiAssemblerSysexMax = 1024;  // longer ones go out in pieces

struct MidiAssembler {
  uint8_t status;      // running status; 0 when none
  uint8_t dataNeeded;  // data bytes of a message of that status
  uint8_t dataCount;   // data bytes collected so far
  bool inSysex;
  int sysexLength;
  uint8_t buffer[kMidiAssemblerSysexMax];  // status and data, or the sysex so far
};

// Receives each complete message; a one-byte message for a real-time byte.
using MidiMessageSink = void (*)(const uint8_t* bytes, int count, void* context);

void ResetMidiAssembler(MidiAssembler& assembler);
void AssembleMidiByte(MidiAssembler& assembler, uint8_t byte, MidiMessageSink sink, void* context);
