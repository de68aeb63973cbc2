#pragma once
// The MIDI thru: forwards MIDI in to MIDI out one byte per poll, moving notes
// of channels 2 to 10 onto channel 2 (below 60) or 3 (60 and up).
#include <cstdint>

enum ThruState : uint8_t { kThruPass = 0, kThruNoteDue = 1, kThruVelocityDue = 2 };

extern uint8_t gThruState;

void SplitThruPoll();
void ResetSplitThruForTests();
