// The recorder through the whole program: a phrase recorded from MIDI in
// with its timing and played back on channel 1, each event at its time at
// the built-in instrument (bench/phrase_timing measures the 1 ms target);
// the three audition choices; a phrase cut short by the next audition.
#include "window/recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/banks.h"
#include "driver/midi_bytes.h"
#include "driver/session.h"
#include "files/file_driver.h"
#include "instrument/virtual_instrument.h"
#include "state/audition.h"
#include "window/menu_driver.h"

namespace {

using Clock = std::chrono::steady_clock;

// Where the dialog's buttons and choices are.
constexpr int kButtonY = 186;
constexpr int kRecordX = 204, kStopX = 280, kPlayX = 356, kClearX = 432;
constexpr int kChoiceX = 220;
constexpr int kNoteY = 240, kPhraseY = 256, kNothingY = 272;

void OpenRecorder(Session& s) {
  ChooseMenuRow(s, MenuTitle::Options, 1);
  ASSERT_TRUE(ShowsText(319 - 4 * 8, 132, "Recorder"));
}

void CloseRecorder(Session& s) {
  s.Click(320, 320);
  s.Park();
}

void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Every byte the instrument receives, with when it came.
struct TimedByte {
  Clock::time_point at;
  uint8_t byte;
};
std::mutex gTimedMutex;
std::vector<TimedByte> gTimed;
void TimeByte(uint8_t byte) {
  std::lock_guard lock(gTimedMutex);
  gTimed.push_back({Clock::now(), byte});
}
std::vector<TimedByte> TimedBytes() {
  std::lock_guard lock(gTimedMutex);
  return gTimed;
}

// Waits until the instrument has received at least count bytes.
void WaitForBytes(Session& s, size_t count, int timeoutMs = 5000) {
  for (int waited = 0; waited < timeoutMs && s.MidiOut().size() < count; waited += 5) SleepMs(5);
}

const std::vector<PhraseEvent> kPhrase = {
    {0, {0x90, 60, 100}, 3}, {120, {0x80, 60, 0}, 3}, {300, {0x90, 64, 90}, 3},
    {330, {0xC0, 7, 0}, 2},  {450, {0x80, 64, 0}, 3},
};
const Bytes kPhraseBytes = {0x90, 60, 100, 0x80, 60, 0, 0x90, 64, 90, 0xC0, 7, 0x80, 64, 0};

// Whole milliseconds from a to b, as the recorder counts them.
int64_t MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

// Each event's time is bracketed by the clock readings around its steps, so
// the checks hold however late a loaded machine runs either thread; the
// 1 ms target is measured by bench/phrase_timing.
TEST(Recorder, RecordsMidiInWithItsTimingAndPlaysItBackOnChannelOneAtItsTimes) {
  Session s;
  s.WaitIdle();
  OpenRecorder(s);
  EXPECT_TRUE(ShowsText(319 - 4 * 18, 156, "No phrase recorded"));
  const Clock::time_point beforeRecord = Clock::now();
  s.Click(kRecordX, kButtonY);
  const Clock::time_point start = Clock::now();  // the recording started in between
  // A keyboard on channel 5, in running status, a real-time byte between.
  const struct {
    int atMs;
    Bytes bytes;
  } played[] = {{0, {0x94, 60, 100}},
                {120, {60, 0}},
                {300, {0xF8, 64, 90}},
                {330, {0xC4, 7}},
                {450, {0x84, 64, 0}}};
  Clock::time_point sent[std::size(played)], taken[std::size(played)];
  for (size_t i = 0; i < std::size(played); ++i) {
    std::this_thread::sleep_until(start + std::chrono::milliseconds(played[i].atMs));
    sent[i] = Clock::now();
    s.MidiIn(played[i].bytes);
    s.WaitIdle();  // the thru has taken it
    taken[i] = Clock::now();
  }
  SleepMs(20);
  s.Click(kStopX, kButtonY);
  s.Park();
  const std::vector<PhraseEvent> phrase = RecordedPhrase();
  ASSERT_EQ(phrase.size(), 5u);
  const uint8_t statuses[] = {0x94, 0x94, 0x94, 0xC4, 0x84};
  for (size_t i = 0; i < phrase.size(); ++i) {
    EXPECT_EQ(phrase[i].bytes[0], statuses[i]) << i;
    const int64_t ms = phrase[i].ms;
    EXPECT_GE(ms, MsBetween(start, sent[i])) << "event " << i;
    EXPECT_LE(ms, MsBetween(beforeRecord, taken[i])) << "event " << i;
  }
  const uint32_t length = phrase.back().ms;
  const std::string shown = "5 events, " + std::to_string(length / 1000) + "." +
                            std::to_string(length % 1000 / 100) + " s";
  EXPECT_TRUE(ShowsText(319 - 4 * 15, 156, shown)) << "a phrase of " << length << " ms";

  // Played back at its own times, on channel 1: no event before its time.
  s.Run([] { SetRecordedPhrase(kPhrase); });
  gTimed.clear();
  SetVirtualInstrumentReceiveHook(TimeByte);
  s.ClearMidiOut();
  const Clock::time_point beforePlay = Clock::now();
  s.Click(kPlayX, kButtonY);
  WaitForBytes(s, kPhraseBytes.size());
  SetVirtualInstrumentReceiveHook(nullptr);
  EXPECT_EQ(Hex(s.MidiOut()), Hex(kPhraseBytes));
  const std::vector<TimedByte> timed = TimedBytes();
  ASSERT_EQ(timed.size(), kPhraseBytes.size());
  size_t at = 0;
  for (const PhraseEvent& e : kPhrase) {
    EXPECT_GE(MsBetween(beforePlay, timed[at].at), static_cast<int64_t>(e.ms))
        << "the event at " << e.ms << " ms";
    at += e.count;
  }
  s.Park();
  CloseRecorder(s);
}

TEST(Recorder, RecordsWhatTheKeyboardPicturePlaysWithEitherButton) {
  Session s;
  s.WaitIdle();
  OpenRecorder(s);
  s.Click(kRecordX, kButtonY);
  CloseRecorder(s);
  // The lower part of two white keys: E above middle C, and B below it.
  struct Key {
    int x;
    uint16_t button;
  };
  constexpr int kKeyY = 435;
  for (const Key& key : {Key{300, 1}, Key{246, 2}}) {
    s.MoveTo(key.x, kKeyY);
    s.Press(key.x, kKeyY, key.button);
    s.WaitIdle();
    s.Release(key.x, kKeyY);
    s.WaitIdle();
  }
  OpenRecorder(s);
  s.Click(kStopX, kButtonY);
  s.Park();
  const std::vector<PhraseEvent> phrase = RecordedPhrase();
  const Bytes want = {0x90, 64, 100, 0x80, 64, 0, 0x91, 59, 100, 0x91, 59, 0};
  Bytes got;
  for (const PhraseEvent& e : phrase) got.insert(got.end(), e.bytes, e.bytes + e.count);
  EXPECT_EQ(Hex(got), Hex(want));
  EXPECT_TRUE(ShowsText(319 - 4 * 15, 156, "4 events, 0.")) << "not \"No phrase recorded\"";
  CloseRecorder(s);
}

TEST(Recorder, WithThePhraseChosenEveryAuditionIsFollowedByIt) {
  Session s;
  s.WaitIdle();
  ShowBanks(s, {{"One", "Two"}});
  s.Run([] { SetRecordedPhrase(kPhrase); });
  OpenRecorder(s);
  s.Click(kChoiceX, kPhraseY);
  s.Park();
  EXPECT_TRUE(GlyphShown(s, 184, 252, 0xFB));
  EXPECT_TRUE(GlyphShown(s, 184, 236, ' ')) << "the note is no longer chosen";
  CloseRecorder(s);
  EXPECT_EQ(ChosenAudition(), AuditionChoice::Phrase);
  s.ClearMidiOut();
  s.Click(20, 58);
  const Bytes audition = Message(TestVoice(1), 0) + Bytes{0xC0, 0x64};
  WaitForBytes(s, audition.size() + kPhraseBytes.size());
  EXPECT_EQ(Hex(s.MidiOut()), Hex(audition + kPhraseBytes));
}

TEST(Recorder, TheNextAuditionCutsAPhraseShort) {
  Session s;
  s.WaitIdle();
  ShowBanks(s, {{"One", "Two"}});
  s.Run([] {
    SetRecordedPhrase({{0, {0x90, 60, 100}, 3}, {3000, {0x80, 60, 0}, 3}});
    SetAuditionChoice(AuditionChoice::Phrase);
  });
  s.ClearMidiOut();
  s.Click(20, 58);
  s.Click(20, 74);
  const Bytes want = Message(TestVoice(1), 0) + Bytes{0xC0, 0x64, 0x90, 60, 100} +
                     Message(TestVoice(2), 0) + Bytes{0xC0, 0x64} +
                     Bytes{0x80, 60, 0x40} /* cut short */ + Bytes{0x90, 60, 100};
  EXPECT_EQ(Hex(s.MidiOut()), Hex(want));
  s.Run([] { StopRecorder(); });
  const Bytes out = s.MidiOut();
  EXPECT_EQ(Hex(Bytes(out.end() - 3, out.end())), Hex({0x80, 60, 0x40}))
      << "stopped: its note ends";
}

std::vector<bool> gNoteSwitch;
void NoteSwitch(bool on) {
  gNoteSwitch.push_back(on);
}

TEST(Recorder, NoteAndNothingPlayNoPhraseAndTellTheNoteSwitch) {
  Session s;
  s.WaitIdle();
  ShowBanks(s, {{"One"}});
  gNoteSwitch.clear();
  s.Run([] {
    SetRecordedPhrase(kPhrase);
    SetAuditionNoteSwitch(NoteSwitch);
  });
  EXPECT_EQ(gNoteSwitch, std::vector<bool>{true}) << "the built-in instrument: the note";
  OpenRecorder(s);
  EXPECT_TRUE(GlyphShown(s, 184, 236, 0xFB)) << "Note is the default here";
  s.Click(kChoiceX, kNothingY);
  s.Click(kChoiceX, kNoteY);
  s.Click(kChoiceX, kNothingY);
  CloseRecorder(s);
  EXPECT_EQ(gNoteSwitch, (std::vector<bool>{true, false, true, false}));
  s.ClearMidiOut();
  s.Click(20, 58);
  SleepMs(600);
  s.WaitIdle();
  EXPECT_EQ(Hex(s.MidiOut()), Hex(Message(TestVoice(1), 0) + Bytes{0xC0, 0x64}));
}

TEST(Recorder, ClearForgetsThePhrase) {
  Session s;
  s.WaitIdle();
  s.Run([] { SetRecordedPhrase(kPhrase); });
  OpenRecorder(s);
  EXPECT_TRUE(ShowsText(319 - 4 * 15, 156, "5 events, 0.4 s"));
  s.Click(kClearX, kButtonY);
  s.Park();
  EXPECT_TRUE(RecordedPhrase().empty());
  EXPECT_TRUE(ShowsText(319 - 4 * 18, 156, "No phrase recorded"));
  s.Key(27);
  s.Park();
}

}  // namespace
