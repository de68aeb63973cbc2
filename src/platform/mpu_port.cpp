#include "platform/mpu_port.h"

#include "platform/mpu_uart.h"

namespace {

uint8_t SilentStatus() {
  return kMpuStatusInputEmpty | kMpuStatusOutputBusy;
}
uint8_t SilentData() {
  return kMpuIdleData;
}
void SilentWrite(uint8_t) {}
bool SilentPending() {
  return false;
}

}  // namespace

// A test interface: its waits do not sleep, so a time-out on it is quick.
const MpuPortBackend kSilentPort = {"silent",    SilentStatus,  SilentData, SilentWrite,
                                    SilentWrite, SilentPending, nullptr};

namespace {
// Until an interface is installed, nothing answers.
const MpuPortBackend* gPort = &kSilentPort;
}  // namespace

void SetMpuPort(const MpuPortBackend* port) {
  gPort = port ? port : &kSilentPort;
}
const MpuPortBackend* GetMpuPort() {
  return gPort;
}
uint8_t MpuReadStatusPort() {
  return gPort->readStatus();
}
uint8_t MpuReadDataPort() {
  return gPort->readData();
}
void MpuWriteDataPort(uint8_t byte) {
  gPort->writeData(byte);
}
void MpuWriteCommandPort(uint8_t command) {
  gPort->writeCommand(command);
}
bool MpuPortInputPending() {
  return gPort->inputPending();
}
void MpuPortAwait(uint8_t mask, int microseconds) {
  if (gPort->await) gPort->await(mask, microseconds);
}
