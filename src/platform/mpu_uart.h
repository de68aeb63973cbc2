#pragma once
// The front of an MPU-401 in UART mode, as every interface that emulates one
// (real MIDI ports, the built-in instrument) shows it to the program: the
// command bytes and their answer, the status bits, and the bytes written
// assembled into whole messages. Each interface keeps its own front and
// guards it with its own lock.
#include <cstdint>

#include "platform/midi_assembler.h"
#include "platform/mpu_port.h"

constexpr uint8_t kMpuEnterUart = 0x3F;    // command: MIDI bytes pass both ways
constexpr uint8_t kMpuReset = 0xFF;        // command: leave UART mode; never answered
constexpr uint8_t kMpuAcknowledge = 0xFE;  // the answer to any other command outside UART mode
constexpr uint8_t kMpuIdleData = 0xFF;     // the data port read while nothing waits

struct MpuUart {
  bool uart;                // in UART mode
  MidiAssembler assembler;  // the bytes written, as whole messages
};

// As after power-on: out of UART mode, nothing assembled.
void ResetMpuUart(MpuUart& front);
// A byte written to the command port; true when the interface answers it
// with kMpuAcknowledge. In UART mode only the reset is obeyed.
bool MpuUartCommand(MpuUart& front, uint8_t command);
// A byte written to the data port: false (dropped) outside UART mode, else
// assembled, each whole message going to sink.
bool MpuUartWrite(MpuUart& front, uint8_t byte, MidiMessageSink sink, void* context);
// The status port's byte.
uint8_t MpuUartStatus(bool inputWaiting, bool outputBusy);
