#pragma once
// The MIDI thru: forwards MIDI in to MIDI out, moving note ons and note offs
// of channels 2 to 10 onto channel 2 (below 60) or 3 (60 and up). Each poll
// forwards the bytes that wait, up to 64 of them.
#include <cstdint>

enum ThruState : uint8_t {
  kThruPass = 0,
  kThruNoteDue = 1,      // the note number of a moved note on
  kThruVelocityDue = 2,  // its velocity
  kThruOffNoteDue = 3,   // the note number of a moved note off
  kThruOffVelocityDue = 4,
  // Only while a control filter is set: a control change's status is held
  // until its number tells whether the change is forwarded or dropped.
  kThruControlNumberDue = 5,
  kThruControlValueDue = 6,   // forwarded
  kThruControlValueDrop = 7,  // dropped: the filter took it
};

void SplitThruPoll();
// Called with every byte the thru takes from MIDI in, forwarded or not
// (the recorder listens there); nullptr for none.
void SetThruTap(void (*tap)(uint8_t byte));
// While set, a control change the filter takes (channel 0 to 15, number) is
// not forwarded; the others go out each with its own status. nullptr: every
// control change passes as it comes.
void SetThruControlFilter(bool (*takes)(uint8_t channel, uint8_t number));
// While off, the thru takes what comes in and forwards nothing (the split is
// silent too). On at the start of a run.
void SetThruEnabled(bool on);
bool ThruEnabled();
// The thru's handling of one byte from MIDI in (the keyboard picture's right
// button plays into it as if a keyboard sent the bytes).
void SplitThruByte(uint8_t byte);
// What the thru expects next.
ThruState SplitThruState();
// The pass state: a note in flight is forgotten (its bytes were thrown away
// with the input, or the program starts afresh).
void ResetSplitThru();
