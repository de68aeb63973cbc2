#include "midi/mpu.h"

#include "core/fatal.h"
#include "platform/host.h"
#include "platform/mpu_port.h"

namespace {

// A modern interface answers within microseconds, so 60,000 bare status reads
// would pass in a blink. Every 400th read that finds it not ready blocks for
// 10 ms instead (woken at once when a byte arrives): a whole time-out lasts
// about 1.5 s and costs next to no processor time.
constexpr int kReadsPerPause = 400;
constexpr int kPauseMicros = 10000;

struct MpuLink {
  bool failed;
  bool reportDue;
};

MpuLink gLink;
MpuHooks gHooks = {};

// The wait of the port operations: true when the tested bit went to 0 within
// 59,999 status reads; the 60,000th read fails whatever it shows.
bool AwaitStatusClear(uint8_t mask) {
  for (int count = 1;; ++count) {
    const uint8_t status = MpuReadStatusPort();
    if (count == kMpuTimeoutCount) return false;
    if ((status & mask) == 0) return true;
    if (count % kReadsPerPause == 0) MpuPortAwait(mask, kPauseMicros);
  }
}

void MeetTimeout() {
  if (!HostWindowOpen()) FatalError(kFatalMpuTimeout);
  if (!gLink.failed) gLink.reportDue = true;
  gLink.failed = true;
}

// A failed link gets one status read per byte instead of a whole wait; the
// first one that shows the interface ready brings the link back.
bool OutputReady() {
  if (gLink.failed) {
    if (MpuReadStatusPort() & kMpuStatusOutputBusy) return false;
    gLink.failed = false;
    return true;
  }
  if (AwaitStatusClear(kMpuStatusOutputBusy)) return true;
  MeetTimeout();
  return false;
}

bool ReadByteWithin(uint8_t& byte) {
  if (!AwaitStatusClear(kMpuStatusInputEmpty)) {
    MeetTimeout();
    byte = kMpuNothing;
    return false;
  }
  gLink.failed = false;
  byte = MpuReadDataPort();
  return true;
}

}  // namespace

void MpuFlushInput() {
  if (gHooks.inputFlushed) gHooks.inputFlushed();
  while ((MpuReadStatusPort() & kMpuStatusInputEmpty) == 0) MpuReadDataPort();
}

uint8_t MpuPollByte() {
  if (MpuReadStatusPort() & kMpuStatusInputEmpty) return kMpuNothing;
  return MpuReadDataPort();
}

bool MpuTakeByte(uint8_t& byte) {
  if (MpuReadStatusPort() & kMpuStatusInputEmpty) return false;
  byte = MpuReadDataPort();
  return true;
}

uint8_t MpuReadByte() {
  uint8_t byte;
  ReadByteWithin(byte);
  return byte;
}

void MpuWriteData(uint8_t byte) {
  if (!OutputReady()) return;
  MpuWriteDataPort(byte);
  if (gHooks.sentByte) gHooks.sentByte(byte);
}

void MpuWriteCommand(uint8_t command) {
  if (!OutputReady()) return;
  MpuWriteCommandPort(command);
  if (command == kMpuReset) return;
  uint8_t byte;
  while (ReadByteWithin(byte) && byte != kMpuAcknowledge) {
  }
}

bool MpuLinkFailed() {
  return gLink.failed;
}

bool MpuTakeTimeoutReport() {
  const bool due = gLink.reportDue;
  gLink.reportDue = false;
  return due;
}

void SetMpuHooks(const MpuHooks& hooks) {
  gHooks = hooks;
}

void ResetMpuLink() {
  gLink = {};
}
