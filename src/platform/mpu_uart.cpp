#include "platform/mpu_uart.h"

void ResetMpuUart(MpuUart& front) {
  front.uart = false;
  ResetMidiAssembler(front.assembler);
}

bool MpuUartCommand(MpuUart& front, uint8_t command) {
  if (command == kMpuReset) {
    front.uart = false;  // no acknowledge out of UART mode
    return false;
  }
  if (front.uart) return false;  // in UART mode every other command is ignored
  if (command == kMpuEnterUart) front.uart = true;
  return true;
}

bool MpuUartWrite(MpuUart& front, uint8_t byte, MidiMessageSink sink, void* context) {
  if (!front.uart) return false;  // outside UART mode nothing reaches MIDI out
  AssembleMidiByte(front.assembler, byte, sink, context);
  return true;
}

uint8_t MpuUartStatus(bool inputWaiting, bool outputBusy) {
  return (inputWaiting ? 0 : kMpuStatusInputEmpty) | (outputBusy ? kMpuStatusOutputBusy : 0);
}
