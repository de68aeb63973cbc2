/*
 * Plays one timed note through the MPU and keeps its state in gNote. Both the host timer and the
 * polling call can end it; whichever comes first clears the sounding flag, so the note-off goes
 * out once.
 */
#include "midi/audition_note.h"

#include "midi/mpu.h"
#include "platform/host.h"

namespace {

using Clock = std::chrono::steady_clock;

struct AuditionNote {
  bool enabled = false;
  bool sounding = false;
  Clock::time_point offDue{};
};

AuditionNote gNote;

void SendBytes(const uint8_t (&bytes)[3]) {
  for (uint8_t b : bytes) MpuWriteData(b);
}

// The host's timer: the idle wait sleeps until the note-off is due.
void EndWhenDue() {
  if (!gNote.sounding) return;
  if (Clock::now() >= gNote.offDue)
    EndAuditionNote();
  else
    HostSetTimer(kTimerAudition, gNote.offDue, EndWhenDue);
}

}  // namespace

void SetAuditionNote(bool on) {
  // A note already sounding keeps its timer and still gets its note-off.
  gNote.enabled = on;
}

bool AuditionNoteEnabled() {
  return gNote.enabled;
}

void EndAuditionNote() {
  if (!gNote.sounding) return;
  gNote.sounding = false;
  HostCancelTimer(kTimerAudition);
  SendBytes(kAuditionNoteOff);
}

void PlayAuditionNote() {
  EndAuditionNote();
  if (!gNote.enabled) return;
  SendBytes(kAuditionNoteOn);
  gNote.sounding = true;
  gNote.offDue = Clock::now() + kAuditionNoteLength;
  HostSetTimer(kTimerAudition, gNote.offDue, EndWhenDue);
}

void PollAuditionNote() {
  if (gNote.sounding && Clock::now() >= gNote.offDue) EndAuditionNote();
}

bool AuditionNoteSounding() {
  return gNote.sounding;
}

void ResetAuditionNote() {
  // Sends no note-off; a timer still pending then finds nothing sounding and returns.
  gNote = AuditionNote{};
}
