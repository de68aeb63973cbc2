/*
 * Records MIDI messages into one phrase of timed events and plays it back, moving between idle,
 * recording and playing. Incoming messages are stamped with the milliseconds since the start;
 * playback sends what is due and sets the host's timer for the next event. Both uses share one
 * state and one timer, so starting either stops the other first. The dialog drives the same
 * functions and redraws the status around its waits.
 */
#include "window/recorder.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "midi/mpu.h"
#include "platform/host.h"
#include "platform/midi_assembler.h"
#include "platform/surface.h"
#include "state/audition.h"
#include "state/settings.h"
#include "ui/dialogs.h"
#include "ui/key_wait.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/zones.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kNoteOff = 0x80, kNoteOn = 0x90;
constexpr uint8_t kReleaseVelocity = 0x40;

// The waits sleep until input comes; the host's recorder timer ends them
// when the next event of a playback is due, or a recording's 60 s are up.
struct Recorder {
  RecorderState state = RecorderState::Idle;
  Clock::time_point start;
  size_t next = 0;              // the next event of a playback
  MidiAssembler recorded = {};  // the bytes recorded, message by message
  bool sounding[128] = {};      // the playback's notes that are on
};

Recorder gRecorder;

uint32_t ElapsedMs() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - gRecorder.start)
          .count());
}

// A whole channel message becomes an event; system and real-time messages
// are not recorded.
void RecordMessage(const uint8_t* bytes, int count, void* context) {
  if (count < 2 || count > 3 || bytes[0] >= 0xF0) return;
  // The context is the time that RecordingAt gave. The third byte stays 0 for a two-byte message
  // such as a program change.
  PhraseEvent event{
      *static_cast<const uint32_t*>(context), {bytes[0], bytes[1], 0}, static_cast<uint8_t>(count)};
  if (count == 3) event.bytes[2] = bytes[2];
  PhraseInUse().push_back(event);
}

// True with the phrase's time now while a recording takes events; a phrase
// lasts 60 s at most.
bool RecordingAt(uint32_t& ms) {
  Recorder& r = gRecorder;
  if (r.state != RecorderState::Recording) return false;
  ms = ElapsedMs();
  // Asking for the time also ends a recording that has reached a limit, and the event that asked
  // is not taken.
  if (ms > kPhraseMsMax || PhraseInUse().size() >= kPhraseEventsMax) {
    r.state = RecorderState::Idle;
    return false;
  }
  return true;
}

// Takes a byte from MIDI in.
void RecordByte(uint8_t byte) {
  uint32_t ms;
  // Real-time bytes may arrive in the middle of another message, so they are dropped before they
  // reach the assembler.
  if (byte >= 0xF8 || !RecordingAt(ms)) return;
  AssembleMidiByte(gRecorder.recorded, byte, RecordMessage, &ms);
}

void SendEvent(const PhraseEvent& e) {
  // Played on channel 1, where the auditioned voice sounds.
  const uint8_t status = static_cast<uint8_t>(e.bytes[0] & 0xF0);
  // A note-on with velocity 0 is a note-off in MIDI: 0x93 60 100 goes out as 0x90 60 100 and marks
  // note 60, and 0x93 60 0 clears the mark.
  if (status == kNoteOn || status == kNoteOff)
    gRecorder.sounding[e.bytes[1]] = status == kNoteOn && e.bytes[2] != 0;
  MpuWriteData(status);
  for (int b = 1; b < e.count; ++b) MpuWriteData(e.bytes[b]);
}

// A phrase cut between a note-on and its note-off still gets that note-off, on channel 1 where
// SendEvent played the note. The state is left to the caller.
void EndPlayback() {
  for (uint8_t note = 0; note < 128; ++note)
    if (gRecorder.sounding[note]) {
      MpuWriteData(kNoteOff);
      MpuWriteData(note);
      MpuWriteData(kReleaseVelocity);
      gRecorder.sounding[note] = false;
    }
  HostCancelTimer(kTimerRecorder);
}

// The recorder's timer while it plays: sends what is due, then sleeps until
// the next event.
void PlayDueEvents() {
  Recorder& r = gRecorder;
  if (r.state != RecorderState::Playing) return;
  const std::vector<PhraseEvent>& phrase = PhraseInUse();
  const Clock::time_point now = Clock::now();
  // A late timer catches up: with events at 0, 10 and 500 ms, a first call 12 ms after the start
  // sends two and sets the timer for the third.
  while (r.next < phrase.size() && r.start + std::chrono::milliseconds(phrase[r.next].ms) <= now)
    SendEvent(phrase[r.next++]);
  if (r.next >= phrase.size()) {
    r.state = RecorderState::Idle;
    HostCancelTimer(kTimerRecorder);
    return;
  }
  HostSetTimer(kTimerRecorder, r.start + std::chrono::milliseconds(phrase[r.next].ms),
               PlayDueEvents);
}

// The recorder's timer while it records: a phrase lasts 60 s at most.
void EndRecordingWhenDue() {
  // The test is strict, so the timer is set one millisecond past the limit. An earlier call, such
  // as the one from StartRecording, only sets the timer.
  if (gRecorder.state == RecorderState::Recording && ElapsedMs() > kPhraseMsMax)
    gRecorder.state = RecorderState::Idle;
  else if (gRecorder.state == RecorderState::Recording)
    HostSetTimer(kTimerRecorder, gRecorder.start + std::chrono::milliseconds(kPhraseMsMax + 1),
                 EndRecordingWhenDue);
}

// The dialog.
enum RecorderZone : ZoneCode {
  // Zones are numbered from 1 in the order the dialog adds them, so these must follow its AddZone
  // calls: the four buttons, the three choices, then Close.
  kRecord = 1,
  kStop,
  kPlay,
  kClear,
  kChooseNote,
  kChoosePhrase,
  kChooseNothing,
  kClose,
};
constexpr Button kRecorderButtons[] = {
    {{170, 176, 238, 196}, "Record", 180, 183},
    {{246, 176, 314, 196}, "Stop", 264, 183},
    {{322, 176, 390, 196}, "Play", 340, 183},
    {{398, 176, 466, 196}, "Clear", 412, 183},
};
constexpr Button kCloseButton = {{284, 310, 356, 330}, "Close", 300, 317};
struct ChoiceRow {
  AuditionChoice choice;
  const char* label;
  int16_t y;
};
constexpr ChoiceRow kChoiceRows[] = {
    {AuditionChoice::Note, "Note", 236},
    {AuditionChoice::Phrase, "Phrase", 252},
    {AuditionChoice::Nothing, "Nothing", 268},
};
constexpr int16_t kTitleY = 132, kStatusY = 156, kChoiceTitleY = 216;
constexpr int16_t kMarkX = 184, kChoiceTextX = 200;
constexpr Rect kStatusLine = {164, 154, 475, 165};
constexpr char kCheckMark[] = "\xFB";

std::string StatusText() {
  switch (gRecorder.state) {
    case RecorderState::Recording:
      return "Recording...";
    case RecorderState::Playing:
      return "Playing...";
    case RecorderState::Idle:
      break;
  }
  const std::vector<PhraseEvent>& phrase = PhraseInUse();
  if (phrase.empty()) return "No phrase recorded";
  // The length is the time of the last event, its tenths cut and not rounded: 2370 ms shows as 2.3
  // s.
  const uint32_t ms = phrase.back().ms;
  return std::to_string(phrase.size()) + " events, " + std::to_string(ms / 1000) + "." +
         std::to_string(ms % 1000 / 100) + " s";
}

void DrawRecorderState() {
  MouseHide();
  ClearArea(kStatusLine);
  WriteCentred(kRecorderBox, kStatusY, StatusText());
  const AuditionChoice chosen = EffectiveAudition();
  for (const ChoiceRow& row : kChoiceRows) {
    // Text is drawn in ink only, so each cell is cleared to take away an old mark.
    ClearRect(kMarkX, row.y, static_cast<int16_t>(kMarkX + 7), static_cast<int16_t>(row.y + 7));
    if (row.choice == chosen) OutTextXY(kMarkX, row.y, kCheckMark);
  }
  MouseShow();
}

}  // namespace

void StartRecording() {
  // This comes before the state changes, because a playback's notes are ended only while the state
  // is still Playing.
  StopRecorder();
  PhraseInUse().clear();
  gRecorder.state = RecorderState::Recording;
  gRecorder.start = Clock::now();
  // Bytes left from an unfinished message must not run into the new recording.
  ResetMidiAssembler(gRecorder.recorded);
  EndRecordingWhenDue();
}

void StopRecorder() {
  if (gRecorder.state == RecorderState::Playing) EndPlayback();
  gRecorder.state = RecorderState::Idle;
  // EndPlayback has cancelled the timer for a playback; this covers a recording's.
  HostCancelTimer(kTimerRecorder);
}

void PlayPhrase() {
  StopRecorder();
  if (PhraseInUse().empty()) return;
  gRecorder.state = RecorderState::Playing;
  gRecorder.start = Clock::now();
  gRecorder.next = 0;
  // Sends the events due at once and sets the timer for the rest, so the state, start and position
  // must be set before it.
  PlayDueEvents();
}

void ClearPhrase() {
  StopRecorder();
  PhraseInUse().clear();
}

void SetRecordedPhrase(std::vector<PhraseEvent> phrase) {
  // A playback's position counts in the old phrase, so it ends before the phrase is replaced.
  StopRecorder();
  PhraseInUse() = std::move(phrase);
}

const std::vector<PhraseEvent>& RecordedPhrase() {
  return PhraseInUse();
}

RecorderState CurrentRecorderState() {
  return gRecorder.state;
}

void RecordPlayedMessage(const uint8_t* bytes, int count) {
  uint32_t ms;
  if (RecordingAt(ms)) RecordMessage(bytes, count, &ms);
}

void RecordByteFromMidiIn(uint8_t byte) {
  RecordByte(byte);
}

void PlayAfterAudition() {
  // A recording is not stopped here, but the choice Phrase ends it through PlayPhrase.
  if (gRecorder.state == RecorderState::Playing) StopRecorder();
  if (EffectiveAudition() == AuditionChoice::Phrase) PlayPhrase();
}

void RunRecorderDialog() {
  ResetZones();
  MouseHide();
  OpenPopup(kRecorderBox);
  WriteCentred(kRecorderBox, kTitleY, "Recorder");
  for (const Button& b : kRecorderButtons) {
    DrawButton(b);
    AddZone(Inset(b.frame, kZoneInset));
  }
  OutTextXY(176, kChoiceTitleY, "After every audition:");
  for (const ChoiceRow& row : kChoiceRows) {
    OutTextXY(kChoiceTextX, row.y, row.label);
    AddZone(static_cast<int16_t>(kMarkX - 4), static_cast<int16_t>(row.y - 4), 300,
            static_cast<int16_t>(row.y + 11));
  }
  DrawButton(kCloseButton);
  AddZone(Inset(kCloseButton.frame, kZoneInset));
  MouseShow();
  DrawRecorderState();
  for (;;) {
    const ZoneCode code = WaitZoneOrEscape();
    if (code == kEscapePressed || code == kClose) break;
    switch (code) {
      case kRecord:
        StartRecording();
        break;
      case kStop:
        StopRecorder();
        break;
      case kPlay:
        PlayPhrase();
        break;
      case kClear:
        ClearPhrase();
        break;
      case kChooseNote:
      case kChoosePhrase:
      case kChooseNothing:
        // The rows stand in zone order: kChooseNothing is 7 and kChooseNote 5, which gives index
        // 2, the row "Nothing".
        SetAuditionChoice(kChoiceRows[code - kChooseNote].choice);
        break;
      default:
        break;
    }
    DrawRecorderState();
    WaitRelease();
    DrawRecorderState();  // a recording or playback may have ended meanwhile
  }
  // Closing the dialog does not stop the recorder: a recording or playback under way goes on.
  ResetZones();
  ClosePopup();
}

void ResetRecorder() {
  HostCancelTimer(kTimerRecorder);
  // Sends nothing to MIDI: the marks of sounding notes are simply dropped.
  gRecorder = Recorder{};
  PhraseInUse().clear();
}
