#pragma once
// The built-in virtual instrument: an MPU-401 in UART mode with the
// two-operator FM synthesizer behind it. It takes each valid single-voice
// message into its voice memory, plays each memory by its program
// (midi/voice_memories.h), keeps the program of each channel and what it was
// played, and sends a memory bulk dump of all its memories when the user
// starts one (F12 in the window). The default interface when no MIDI port is named.
#include <cstdint>
#include <vector>

#include "core/voice_bank.h"
#include "instrument/factory_voices.h"
#include "midi/voice_memories.h"
#include "platform/mpu_port.h"

extern const MpuPortBackend kVirtualInstrumentPort;

constexpr int kInstrumentBytesPerSecond = 3125;  // MIDI's rate on the wire

struct PlayedNote {
  uint8_t channel;  // 1 to 16
  uint8_t note;
  uint8_t velocity;
  bool on;        // false for a note off or a note on with velocity 0
  int8_t memory;  // the memory that plays on that channel; -1 for none
};

// Powers it on (once): the sound may pull its engine from then on.
void PowerOnVirtualInstrument();
// Installs it as the MPU port and takes F12 for its bulk dump; powers it on
// if it was not yet (before the sound device opens).
void InstallVirtualInstrument();
// Power-on state: the factory voices, every channel on memory 0's program,
// nothing received, the synthesizer silent. Only while the audio is closed
// (it restarts the engine).
void ResetVirtualInstrument();

// The sound of what it was played (an AudioRenderer; context unused): every
// note, program change, voice message and all-notes-off it received, in
// order, each in the next call at the frame that lies as far into it as the
// event came after the start of this call. Runs on the audio thread.
void RenderVirtualInstrument(void* context, float* stereoInterleaved, int frames);

// The instrument sends bytes to the program's MIDI in, all due at once (its
// keyboard is played).
void VirtualInstrumentSend(const uint8_t* bytes, int count);
// A message a memory, in the memories' order, paced at MIDI's rate. A dump still
// under way is not started again.
void VirtualInstrumentStartBulkDump();

// What it holds and what it was sent. Thread-safe copies.
VoiceData VirtualInstrumentMemory(int memory);
uint8_t VirtualInstrumentProgram(int channel);     // channel 1 to 16
std::vector<uint8_t> VirtualInstrumentReceived();  // every byte, in order
std::vector<uint8_t> VirtualInstrumentCommands();  // bytes written to the command port
std::vector<PlayedNote> VirtualInstrumentNotes();
bool VirtualInstrumentInUartMode();
// Bytes it queued for the program's MIDI in that were not read yet, due or
// still paced (a dump under way).
bool VirtualInstrumentSending();
void ClearVirtualInstrumentLog();  // forgets the bytes, commands and notes received

// Called on the program's thread with every byte the instrument receives
// (benchmarks time the thru with it); nullptr for none.
void SetVirtualInstrumentReceiveHook(void (*hook)(uint8_t byte));
