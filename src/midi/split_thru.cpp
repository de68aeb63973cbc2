#include "midi/split_thru.h"

#include "midi/mpu.h"

namespace {

ThruState gThruState = kThruPass;
bool gThruEnabled = true;
void (*gThruTap)(uint8_t byte) = nullptr;

constexpr uint8_t kActiveSensing = 0xFE;
constexpr uint8_t kNoteOnLow = 0x91;   // channel 2: notes below the split
constexpr uint8_t kNoteOnHigh = 0x92;  // channel 3: the split note and above
constexpr uint8_t kSplitNote = 60;

}  // namespace

void SplitThruPoll() {
  const uint8_t b = MpuPollByte();
  if (b == kMpuNothing) return;
  if (gThruTap) gThruTap(b);
  SplitThruByte(b);
}

void SplitThruByte(uint8_t b) {
  if (!gThruEnabled) return;
  if (b == 0xFD || b == 0xFE) {
    MpuWriteData(b);
  } else if (b >= 0x9A) {
    MpuWriteData(b);
    gThruState = kThruPass;
  } else if (b >= 0x91) {
    // A note on for channels 2 to 10 is never forwarded: each note number
    // gets a fresh status of its own below.
    MpuWriteData(kActiveSensing);
    gThruState = kThruNoteDue;
  } else if (b >= 0x80) {
    MpuWriteData(b);
    gThruState = kThruPass;
  } else if (gThruState == kThruNoteDue) {
    MpuWriteData(b < kSplitNote ? kNoteOnLow : kNoteOnHigh);
    MpuWriteData(b);
    gThruState = kThruVelocityDue;
  } else if (gThruState == kThruVelocityDue) {
    MpuWriteData(b);
    gThruState = kThruNoteDue;
  } else {
    MpuWriteData(b);
  }
}

void SetThruTap(void (*tap)(uint8_t byte)) {
  gThruTap = tap;
}

void SetThruEnabled(bool on) {
  gThruEnabled = on;
  gThruState = kThruPass;
}

bool ThruEnabled() {
  return gThruEnabled;
}

ThruState SplitThruState() {
  return gThruState;
}

void ResetSplitThru() {
  gThruState = kThruPass;
}
