/*
 * Keeps the chosen audition and the sound side's switch, and calls the switch with the resolved
 * choice when either is set. After an output change, UpdateAuditionNote must be called separately.
 */
#include "state/audition.h"

#include "state/midi_ports.h"

namespace {

struct AuditionState {
  AuditionChoice choice = AuditionChoice::Default;
  void (*noteSwitch)(bool on) = nullptr;
};

AuditionState gAudition;

}  // namespace

void SetAuditionChoice(AuditionChoice choice) {
  gAudition.choice = choice;
  UpdateAuditionNote();
}

AuditionChoice ChosenAudition() {
  return gAudition.choice;
}

AuditionChoice EffectiveAudition() {
  if (gAudition.choice != AuditionChoice::Default) return gAudition.choice;
  return MidiOutInUse() == kBuiltInOutput ? AuditionChoice::Note : AuditionChoice::Nothing;
}

void SetAuditionNoteSwitch(void (*noteOn)(bool on)) {
  gAudition.noteSwitch = noteOn;
  UpdateAuditionNote();
}

void UpdateAuditionNote() {
  if (gAudition.noteSwitch) gAudition.noteSwitch(EffectiveAudition() == AuditionChoice::Note);
}

// Forgets the switch without a last call to it.
void ResetAudition() {
  gAudition = AuditionState{};
}
