// Placeholder port operations until the MIDI link lands: plain pass-through
// to the acknowledging port.
#include "midi/mpu.h"
#include "midi/split_thru.h"
#include "midi/voice_dump.h"
#include "platform/mpu_port.h"

uint8_t gThruState = kThruPass;

void MpuFlushInput() {
  // The drained bytes may hold the rest of a note, so no state waiting for them may remain.
  gThruState = kThruPass;
  while ((MpuReadStatusPort() & kMpuStatusInputEmpty) == 0) MpuReadDataPort();
}
uint8_t MpuPollByte() {
  // The status bit is set when nothing waits, the reverse of a ready flag.
  if (MpuReadStatusPort() & kMpuStatusInputEmpty) return kMpuNothing;
  return MpuReadDataPort();
}
uint8_t MpuReadByte() { return MpuReadDataPort(); }
void MpuWriteData(uint8_t byte) { MpuWriteDataPort(byte); }
void MpuWriteCommand(uint8_t command) {
  MpuWriteCommandPort(command);
  // Other commands wait here for their acknowledge, dropping bytes that arrive before it; a reset
  // returns at once.
  if (command != kMpuReset)
    while (MpuReadByte() != kMpuAcknowledge) {
    }
}
void SplitThruPoll() {}
void SendVoiceDump(uint8_t) {}
void ReceiveVoiceDump(uint8_t) {}
void ParseVoiceDump(TextFile*, bool& atEnd) { atEnd = true; }
uint8_t ReadFileByte(TextFile*) { return 26; }
