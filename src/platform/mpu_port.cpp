/*
 * Routes the program's port reads and writes through the one backend in gPort, which is never null
 * because the silent port takes the place of a null. The paired backend forwards in turn to two
 * others, taking input from one and sending output to the other.
 */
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

struct PortPair {
  const MpuPortBackend* in = &kSilentPort;
  const MpuPortBackend* out = &kSilentPort;
};
PortPair gPair;

uint8_t PairStatus() {
  // The busy bit comes from out and every other bit from in. With in at 0xC0 and out at 0x00 the
  // result is 0x80: nothing to read, but a byte can be written.
  return static_cast<uint8_t>((gPair.in->readStatus() & ~kMpuStatusOutputBusy) |
                              (gPair.out->readStatus() & kMpuStatusOutputBusy));
}
uint8_t PairData() {
  return gPair.in->readData();
}
void PairWrite(uint8_t byte) {
  gPair.out->writeData(byte);
}
// The out side is commanded first and its answers are read away until its status shows no input.
// Only then does in get the command, and its answer is the one PairData can return.
void PairCommand(uint8_t command) {
  gPair.out->writeCommand(command);
  while ((gPair.out->readStatus() & kMpuStatusInputEmpty) == 0) gPair.out->readData();
  gPair.in->writeCommand(command);
}
bool PairPending() {
  return gPair.in->inputPending();
}
void PairAwait(uint8_t mask, int microseconds) {
  // A mask with both bits set waits on out alone.
  const MpuPortBackend* side = (mask & kMpuStatusOutputBusy) ? gPair.out : gPair.in;
  if (side->await) side->await(mask, microseconds);
}

}  // namespace

const MpuPortBackend kPairedPort = {"paired",    PairStatus,  PairData, PairWrite,
                                    PairCommand, PairPending, PairAwait};

void SetMpuPortPair(const MpuPortBackend* in, const MpuPortBackend* out) {
  gPair = {in ? in : &kSilentPort, out ? out : &kSilentPort};
  SetMpuPort(&kPairedPort);
}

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
