/*
 * Keeps the audition choice, the recorded phrase and the note switch in one shared state. Setting
 * the choice or the switch passes the resulting on or off to the switch.
 */
#include "app/audition.h"

#include <utility>

#include "app/midi_ports.h"

namespace {

struct AuditionState {
  AuditionChoice choice = AuditionChoice::Default;
  std::vector<PhraseEvent> phrase;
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

// Default is worked out anew on each call: Note on the built-in output, otherwise Nothing. After a
// change of output, UpdateAuditionNote must run for the switch to hear of it.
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

void SetRecordedPhrase(std::vector<PhraseEvent> phrase) {
  gAudition.phrase = std::move(phrase);
}

const std::vector<PhraseEvent>& RecordedPhrase() {
  return gAudition.phrase;
}

void ResetAudition() {
  gAudition = AuditionState{};
}
