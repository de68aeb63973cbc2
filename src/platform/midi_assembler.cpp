#include "platform/midi_assembler.h"

namespace {

constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexEnd = 0xF7;

// Data bytes that follow a status byte; system common messages other than
// these stand alone.
uint8_t DataBytesOf(uint8_t status) {
  if (status < 0xF0) return (status & 0xE0) == 0xC0 ? 1 : 2;  // C0..DF take one
  switch (status) {
    case 0xF1:
    case 0xF3:
      return 1;
    case 0xF2:
      return 2;
    default:
      return 0;
  }
}

void EndSysex(MidiAssembler& a, MidiMessageSink sink, void* context) {
  if (a.sysexLength > 0) sink(a.buffer, a.sysexLength, context);
  a.inSysex = false;
  a.sysexLength = 0;
}

}  // namespace

void ResetMidiAssembler(MidiAssembler& assembler) {
  assembler = {};
}

void AssembleMidiByte(MidiAssembler& a, uint8_t byte, MidiMessageSink sink, void* context) {
  if (byte >= 0xF8) {
    sink(&byte, 1, context);
    return;
  }
  if (a.inSysex) {
    if (byte < 0x80 || byte == kSysexEnd) {
      if (a.sysexLength == kMidiAssemblerSysexMax) {
        sink(a.buffer, a.sysexLength, context);
        a.sysexLength = 0;
      }
      a.buffer[a.sysexLength++] = byte;
      if (byte == kSysexEnd) EndSysex(a, sink, context);
      return;
    }
    EndSysex(a, sink, context);  // any other status byte ends it, cut short
  }
  if (byte == kSysexStart) {
    a.status = 0;
    a.inSysex = true;
    a.buffer[0] = byte;
    a.sysexLength = 1;
    return;
  }
  if (byte >= 0x80) {
    a.status = byte;
    a.dataNeeded = DataBytesOf(byte);
    a.dataCount = 0;
    a.buffer[0] = byte;
    if (a.dataNeeded == 0) {
      if (byte != kSysexEnd) sink(a.buffer, 1, context);  // a stray F7 is nothing
      a.status = 0;
    }
    return;
  }
  if (a.status == 0) return;  // a data byte with no status to belong to
  a.buffer[1 + a.dataCount++] = byte;
  if (a.dataCount < a.dataNeeded) return;
  sink(a.buffer, 1 + a.dataCount, context);
  a.dataCount = 0;
  if (a.status >= 0xF0) a.status = 0;  // system common: no running status
}
