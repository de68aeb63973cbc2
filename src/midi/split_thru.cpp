#include "midi/split_thru.h"

#include "midi/mpu.h"

namespace {

ThruState gThruState = kThruPass;
bool gThruEnabled = true;
void (*gThruTap)(uint8_t byte) = nullptr;
bool (*gControlFilter)(uint8_t channel, uint8_t number) = nullptr;
uint8_t gControlStatus = 0;  // the held control change's status

// What one poll forwards at most. All that waits goes in one pass of the
// wait, which then does not go round once for every byte; a flood through
// the paced output holds a pass back by about 5 ms at most.
constexpr int kThruBytesPerPoll = 64;

constexpr uint8_t kActiveSensing = 0xFE;
constexpr uint8_t kSplitNote = 60;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kRealTimeFirst = 0xF8;

// A byte of a control change while the filter is set; false when the byte
// is not one (the caller goes on as without a filter).
bool FilterControlByte(uint8_t b) {
  if (!gControlFilter) return false;
  if (b >= 0x80) {
    if ((b & 0xF0) != kControlChange) return false;
    gControlStatus = b;
    gThruState = kThruControlNumberDue;
    return true;
  }
  switch (gThruState) {
    case kThruControlNumberDue:
      if (gControlFilter(gControlStatus & 0x0F, b)) {
        gThruState = kThruControlValueDrop;
      } else {
        MpuWriteData(gControlStatus);
        MpuWriteData(b);
        gThruState = kThruControlValueDue;
      }
      return true;
    case kThruControlValueDue:
      MpuWriteData(b);
      gThruState = kThruControlNumberDue;
      return true;
    case kThruControlValueDrop:
      gThruState = kThruControlNumberDue;
      return true;
    default:
      return false;
  }
}

// The statuses a moved note gets, by its note number: channel 2 below the
// split, channel 3 from it. A note off is moved exactly as its note on was,
// so that every moved note ends.
struct MovedKind {
  uint8_t firstStatus, lastStatus;  // channels 2 to 10 of the kind
  uint8_t low, high;                // the status below the split, and from it
  ThruState noteDue, velocityDue;
};
constexpr MovedKind kMovedKinds[] = {
    {0x91, 0x99, 0x91, 0x92, kThruNoteDue, kThruVelocityDue},
    {0x81, 0x89, 0x81, 0x82, kThruOffNoteDue, kThruOffVelocityDue},
};

const MovedKind* MovedKindOfStatus(uint8_t status) {
  for (const MovedKind& kind : kMovedKinds)
    if (status >= kind.firstStatus && status <= kind.lastStatus) return &kind;
  return nullptr;
}

const MovedKind* MovedKindOfState(ThruState state, bool& noteDue) {
  for (const MovedKind& kind : kMovedKinds) {
    if (state == kind.noteDue || state == kind.velocityDue) {
      noteDue = state == kind.noteDue;
      return &kind;
    }
  }
  return nullptr;
}

}  // namespace

void SplitThruPoll() {
  for (int i = 0; i < kThruBytesPerPoll; ++i) {
    uint8_t b;
    if (!MpuTakeByte(b)) return;
    if (b == kMpuNothing) continue;  // a received 255 reads as nothing waiting
    if (gThruTap) gThruTap(b);
    SplitThruByte(b);
  }
}

void SplitThruByte(uint8_t b) {
  if (!gThruEnabled) return;
  // Real-time bytes go out between a held control change's bytes.
  if (b >= kRealTimeFirst && gThruState >= kThruControlNumberDue) {
    MpuWriteData(b);
    return;
  }
  if (FilterControlByte(b)) return;
  if (b == 0xFD || b == 0xFE) {
    MpuWriteData(b);
    return;
  }
  if (b >= 0x80) {
    // The status of a note on or off for channels 2 to 10 is never
    // forwarded: each note number gets a fresh status of its own below.
    if (const MovedKind* kind = MovedKindOfStatus(b)) {
      MpuWriteData(kActiveSensing);
      gThruState = kind->noteDue;
      return;
    }
    MpuWriteData(b);
    gThruState = kThruPass;
    return;
  }
  bool noteDue = false;
  const MovedKind* kind = MovedKindOfState(gThruState, noteDue);
  if (!kind) {
    MpuWriteData(b);
  } else if (noteDue) {
    MpuWriteData(b < kSplitNote ? kind->low : kind->high);
    MpuWriteData(b);
    gThruState = kind->velocityDue;
  } else {
    MpuWriteData(b);
    gThruState = kind->noteDue;
  }
}

void SetThruTap(void (*tap)(uint8_t byte)) {
  gThruTap = tap;
}

void SetThruControlFilter(bool (*takes)(uint8_t channel, uint8_t number)) {
  gControlFilter = takes;
  if (gThruState >= kThruControlNumberDue) gThruState = kThruPass;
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
