// The audition note through the whole program: its bytes after an
// audition's, its note-off half a second later while the program waits, a
// new audition ending it first, and nothing of it while it is switched off.
#include "midi/audition_note.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/midi_bytes.h"
#include "driver/session.h"
#include "files/file_driver.h"
#include "instrument/virtual_instrument.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRowX = 76;

const Bytes kNoteOn(std::begin(kAuditionNoteOn), std::end(kAuditionNoteOn));
const Bytes kNoteOff(std::begin(kAuditionNoteOff), std::end(kAuditionNoteOff));
const Bytes kProgram100 = {0xC0, 0x64};

// When each byte reached the instrument (the hook runs on the program's thread).
struct Arrivals {
  std::mutex mutex;
  std::vector<Clock::time_point> times;
  Bytes bytes;
};
Arrivals gArrivals;

void NoteArrival(uint8_t byte) {
  std::lock_guard lock(gArrivals.mutex);
  gArrivals.times.push_back(Clock::now());
  gArrivals.bytes.push_back(byte);
}

// The time of the first run of `pattern` at or after `from` in what arrived.
bool FindArrival(const Bytes& pattern, size_t from, size_t& at, Clock::time_point& when) {
  std::lock_guard lock(gArrivals.mutex);
  const Bytes& b = gArrivals.bytes;
  for (size_t i = from; i + pattern.size() <= b.size(); ++i)
    if (std::equal(pattern.begin(), pattern.end(), b.begin() + static_cast<long>(i))) {
      at = i;
      when = gArrivals.times[i + pattern.size() - 1];
      return true;
    }
  return false;
}

class AuditionNote : public testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard lock(gArrivals.mutex);
      gArrivals.times.clear();
      gArrivals.bytes.clear();
    }
    ShowBanks(s_, {{"first", "second"}});
    s_.Run([] {
      SetAuditionNote(true);
      SetVirtualInstrumentReceiveHook(NoteArrival);
    });
    s_.ClearMidiOut();
  }
  // Waits until the note-off has reached the instrument after the last
  // note-on, watching the bytes only: nothing wakes the program's wait but
  // the note's own timer.
  void AwaitNoteOff() {
    const auto end = Clock::now() + std::chrono::seconds(10);
    for (;;) {
      size_t last = 0, at = 0, off = 0;
      Clock::time_point when;
      for (size_t from = 0; FindArrival(kNoteOn, from, at, when); from = at + 1) last = at;
      if (FindArrival(kNoteOff, last, off, when) || Clock::now() > end) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  Session s_;
};

TEST_F(AuditionNote, FollowsTheAuditionAndEndsHalfASecondLaterWhileTheProgramWaits) {
  s_.Click(kRowX, RowY(1));
  EXPECT_EQ(Hex(s_.MidiOut()), Hex(Message(TestVoice(1), 0) + kProgram100 + kNoteOn));
  AwaitNoteOff();
  EXPECT_EQ(Hex(s_.MidiOut()), Hex(Message(TestVoice(1), 0) + kProgram100 + kNoteOn + kNoteOff));
  size_t on = 0, off = 0;
  Clock::time_point onAt, offAt;
  ASSERT_TRUE(FindArrival(kNoteOn, 0, on, onAt));
  ASSERT_TRUE(FindArrival(kNoteOff, on, off, offAt));
  const double seconds = std::chrono::duration<double>(offAt - onAt).count();
  EXPECT_GE(seconds, 0.5);
}

TEST_F(AuditionNote, EndsOnTimeWhileTheProgramWaitsForABulkDump) {
  s_.Click(kRowX, RowY(1));
  ChooseFileItem(s_, FileItem::Import);
  ChooseImportFrom(s_, false);  // Synth: waits at MIDI in for the dump
  AwaitNoteOff();
  const Bytes out = s_.MidiOut();
  ASSERT_GE(out.size(), kNoteOff.size());
  EXPECT_EQ(Hex(Bytes(out.end() - 3, out.end())), Hex(kNoteOff));
  size_t on = 0, off = 0;
  Clock::time_point onAt, offAt;
  ASSERT_TRUE(FindArrival(kNoteOn, 0, on, onAt));
  ASSERT_TRUE(FindArrival(kNoteOff, on, off, offAt));
  EXPECT_GE(std::chrono::duration<double>(offAt - onAt).count(), 0.5);
  s_.Key(27);  // any key ends the wait
}

TEST_F(AuditionNote, ANewAuditionEndsThePreviousNoteBeforeItsVoiceMessage) {
  s_.Click(kRowX, RowY(1));
  s_.Click(kRowX, RowY(2));
  const Bytes first = Message(TestVoice(1), 0) + kProgram100 + kNoteOn;
  const Bytes second = kNoteOff + Message(TestVoice(2), 0) + kProgram100 + kNoteOn;
  EXPECT_EQ(Hex(s_.MidiOut()), Hex(first + second));
  AwaitNoteOff();
  EXPECT_EQ(Hex(s_.MidiOut()), Hex(first + second + kNoteOff)) << "one note-off per note";
}

TEST_F(AuditionNote, EveryStepInTheEditorSoundsTheSteppedVoice) {
  s_.Click(kRowX, RowY(1));
  s_.Click(584, 336);  // EDIT
  s_.ClearMidiOut();
  s_.Click(20, 31);  // the modulator's FREQ one up
  s_.Click(20, 31);
  VoiceData once = TestVoice(1), twice = TestVoice(1);
  VoiceByte(once, 1) =
      static_cast<uint8_t>((VoiceByte(once, 1) & 0xF0) | ((VoiceByte(once, 1) + 1) & 0x0F));
  VoiceByte(twice, 1) =
      static_cast<uint8_t>((VoiceByte(once, 1) & 0xF0) | ((VoiceByte(once, 1) + 1) & 0x0F));
  // The note of the click before EDIT ends at the first step, unless its
  // half second was over already.
  Bytes out = s_.MidiOut();
  if (out.size() >= 3 && Bytes(out.begin(), out.begin() + 3) == kNoteOff)
    out.erase(out.begin(), out.begin() + 3);
  EXPECT_EQ(Hex(out), Hex(Message(once, 0) + kProgram100 + kNoteOn + kNoteOff + Message(twice, 0) +
                          kProgram100 + kNoteOn));
  s_.Click(527, 453);  // Cancel
}

TEST_F(AuditionNote, SwitchedOffTheAuditionIsTheVoiceMessageAndProgramChangeAlone) {
  s_.Run([] { SetAuditionNote(false); });
  EXPECT_FALSE(AuditionNoteEnabled());
  s_.Click(kRowX, RowY(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  s_.Run([] {});
  EXPECT_EQ(Hex(s_.MidiOut()), Hex(Message(TestVoice(2), 0) + kProgram100));
}

TEST_F(AuditionNote, TurnedOffWhileItSoundsTheNoteStillEnds) {
  s_.Click(kRowX, RowY(1));
  s_.Run([] { SetAuditionNote(false); });
  s_.Click(kRowX, RowY(2));
  EXPECT_EQ(Hex(s_.MidiOut()), Hex(Message(TestVoice(1), 0) + kProgram100 + kNoteOn + kNoteOff +
                                   Message(TestVoice(2), 0) + kProgram100));
}

}  // namespace
