#include "platform/mpu_port.h"

namespace {

const MpuPortBackend* gPort = &kAcknowledgingPort;
bool gAcknowledgePending = false;

uint8_t AckStatus() { return gAcknowledgePending ? 0x00 : kMpuStatusInputEmpty; }
uint8_t AckData() {
  const bool had = gAcknowledgePending;
  gAcknowledgePending = false;
  return had ? 0xFE : 0xFF;
}
void AckWriteData(uint8_t) {}
void AckWriteCommand(uint8_t command) { gAcknowledgePending = command != 0xFF; }
bool AckPending() { return gAcknowledgePending; }

}  // namespace

const MpuPortBackend kAcknowledgingPort = {"acknowledging", AckStatus,       AckData,
                                           AckWriteData,    AckWriteCommand, AckPending};

void ResetAcknowledgingPort() { gAcknowledgePending = false; }

void SetMpuPort(const MpuPortBackend* port) { gPort = port ? port : &kAcknowledgingPort; }
const MpuPortBackend* GetMpuPort() { return gPort; }
uint8_t MpuReadStatusPort() { return gPort->readStatus(); }
uint8_t MpuReadDataPort() { return gPort->readData(); }
void MpuWriteDataPort(uint8_t byte) { gPort->writeData(byte); }
void MpuWriteCommandPort(uint8_t command) { gPort->writeCommand(command); }
bool MpuPortInputPending() { return gPort->inputPending(); }
