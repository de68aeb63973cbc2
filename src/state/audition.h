#pragma once
// What plays after every audition: the audition note, the recorded phrase
// (the recorder's) or nothing. The sound side owns the note; it connects its switch here and is
// told whenever the choice, or the output that decides the default, changes.
#include "state/options_file.h"

void SetAuditionChoice(AuditionChoice choice);
AuditionChoice ChosenAudition();  // Default until one is chosen
// The choice with Default resolved: the note on the built-in instrument,
// nothing on a real output.
AuditionChoice EffectiveAudition();

// The sound side's switch for its audition note; nullptr for none. Called at
// once with the current state.
void SetAuditionNoteSwitch(void (*noteOn)(bool on));
// The output changed: tells the switch again.
void UpdateAuditionNote();

// Default choice, no switch.
void ResetAudition();
