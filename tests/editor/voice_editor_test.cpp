// The editing loop through the real program: EDIT on the main screen, clicks
// on the editor's controls, and what reaches the instrument and the bank.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/session.h"
#include "editor/screen_probe.h"
#include "instrument/virtual_instrument.h"
#include "platform/surface.h"
#include "ui/zones.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What one audition puts on the wire: the voice as the message for voice
// memory 0 (nibbles high first, 7-bit checksum), then program 100 on channel 1.
Bytes Audition(const VoiceData& voice) {
  Bytes m = {0xF0, 0x43, 0x76, 0x00, 0x00, 0x00};
  unsigned sum = 0;
  for (int k = 1; k <= kVoiceBytes; ++k) {
    const uint8_t b = VoiceByte(voice, k);
    m.push_back(static_cast<uint8_t>(b >> 4));
    m.push_back(static_cast<uint8_t>(b & 0x0F));
    sum += (b >> 4) + (b & 0x0F);
  }
  m.push_back(static_cast<uint8_t>((256 - sum % 256) & 0x7F));
  m.push_back(0xF7);
  m.push_back(0xC0);
  m.push_back(0x64);
  return m;
}

Bytes Repeat(const Bytes& once, int times) {
  Bytes all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), once.begin(), once.end());
  return all;
}

constexpr int kEditButton[2] = {584, 336};
constexpr int kFreqUp[2] = {20, 31};  // code 1, modulator FREQ
constexpr int kNameField[2] = {500, 411};
constexpr int kCancel[2] = {527, 453};
constexpr int kDone[2] = {601, 453};
constexpr int kNowhere[2] = {320, 190};  // between two frames, in no zone
constexpr int kCompare[2] = {466, 453};  // A/B
constexpr uint8_t kTab = 9;

void Click(Session& s, const int at[2]) {
  s.Click(at[0], at[1]);
}

bool Same(const VoiceData& a, const VoiceData& b) {
  return std::memcmp(a.bytes, b.bytes, kVoiceBytes) == 0;
}

// Banks 1 to 3 filled, bank 3 current, "Brass" (bank 2, slot 2) selected with
// both operator levels out of range; nothing sent yet.
class VoiceEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = std::make_unique<Session>();
    Session& s = *session_;
    s.WaitIdle();
    ShowBanks(s, {{"Piano"}, {"Organ", "Brass", "Strings"}, {"Bells"}});
    s.Run([this] {
      VoiceData& d = SlotAt(2, 2).data;
      VoiceByte(d, 1) = 0x2E;  // DETUNE 2, FREQ 14
      VoiceByte(d, 3) = 0xE4;  // level 100 with bit 7 set
      VoiceByte(d, 4) = 127;
      stored_ = d;
      mended_ = d;
      VoiceByte(mended_, 3) = 0x80;
      VoiceByte(mended_, 4) = 99;
    });
    s.Click(242, 76);  // bank 2, slot 2
    s.Click(400, 40);  // bank 3 header
    s.Park();
    s.ClearMidiOut();
  }
  void TearDown() override { session_.reset(); }

  Session& OpenEditor() {
    Click(*session_, kEditButton);
    return *session_;
  }
  const VoiceSlot& Slot() const { return SlotAt(2, 2); }
  bool BackOnMainScreen() const {
    return ReadTextAt(570, 333, 4) == "EDIT" && CurrentBank() == 1 && ZoneCount() != 71;
  }

  std::unique_ptr<Session> session_;
  VoiceData stored_, mended_;
};

TEST_F(VoiceEditorTest, OpensOnTheSelectedVoiceAndSendsNothing) {
  Session& s = OpenEditor();
  EXPECT_EQ(ReadTextAt(0, 3, 11), " MODULATOR:");
  EXPECT_EQ(ReadTextAt(390, 408, 5), "Brass");
  EXPECT_EQ(ReadTextAt(272, 132, 2), "99");  // stored 100, brought to 0
  EXPECT_EQ(ReadTextAt(272, 322, 2), "00");  // stored 127, brought to 99
  EXPECT_EQ(ReadTextAt(13, 48, 2), "14");
  EXPECT_EQ(ZoneCount(), 71);
  EXPECT_TRUE(s.MidiOut().empty());
}

TEST_F(VoiceEditorTest, CancelAtOnceAuditionsOnceAndLeavesTheSlot) {
  Session& s = OpenEditor();
  Click(s, kCancel);
  EXPECT_EQ(s.MidiOut(), Audition(mended_));
  EXPECT_TRUE(Same(VirtualInstrumentMemory(0), mended_));
  EXPECT_EQ(VirtualInstrumentProgram(1), 100);
  EXPECT_TRUE(Same(Slot().data, stored_));
  EXPECT_EQ(Slot().name.View(), "Brass");
  EXPECT_TRUE(Same(EditBuffer(), mended_));  // levels in 0..99
  EXPECT_TRUE(BackOnMainScreen());
}

// The edit thrown away is gone from the working voice too (Export writes
// that one), and the slot's voice is what plays.
TEST_F(VoiceEditorTest, CancelAfterAnEditPutsTheWorkingVoiceBack) {
  Session& s = OpenEditor();
  Click(s, kFreqUp);
  s.ClearMidiOut();
  Click(s, kCancel);
  EXPECT_TRUE(Same(EditBuffer(), mended_));
  EXPECT_EQ(s.MidiOut(), Audition(mended_));
  EXPECT_TRUE(Same(Slot().data, stored_));
}

TEST_F(VoiceEditorTest, DoneAtOnceStoresTheLevelsBroughtIntoRange) {
  Session& s = OpenEditor();
  Click(s, kDone);
  EXPECT_EQ(s.MidiOut(), Audition(mended_));
  EXPECT_TRUE(Same(Slot().data, mended_));
  EXPECT_EQ(Slot().name.View(), "Brass");
  EXPECT_TRUE(BackOnMainScreen());
}

TEST_F(VoiceEditorTest, ThreeStepsThenDoneAuditionsFourTimes) {
  Session& s = OpenEditor();
  Bytes expected;
  VoiceData voice = mended_;
  for (const uint8_t byte1 : {0x2F, 0x20, 0x21}) {  // FREQ 14 steps to 15, 0, 1
    Click(s, kFreqUp);
    VoiceByte(voice, 1) = byte1;
    const Bytes once = Audition(voice);
    expected.insert(expected.end(), once.begin(), once.end());
  }
  EXPECT_EQ(ReadTextAt(13, 48, 2), "01");
  Click(s, kDone);
  const Bytes last = Audition(voice);
  expected.insert(expected.end(), last.begin(), last.end());
  EXPECT_EQ(s.MidiOut(), expected);  // four auditions
  EXPECT_TRUE(Same(Slot().data, voice));
}

TEST_F(VoiceEditorTest, ClickOutsideEveryZoneOnlyAuditions) {
  Session& s = OpenEditor();
  Click(s, kNowhere);
  EXPECT_EQ(s.MidiOut(), Audition(mended_));
  EXPECT_TRUE(Same(EditBuffer(), mended_));
  Click(s, kCancel);
  EXPECT_EQ(s.MidiOut(), Repeat(Audition(mended_), 2));
}

// The press on EDIT is still down when the editor is drawn; it lies over the
// carrier RR's lower arrow and must not step it.
TEST_F(VoiceEditorTest, ThePressThatOpensTheEditorIsNotItsFirstClick) {
  Session& s = *session_;
  s.MoveTo(556, 340);
  s.Press(556, 340);
  s.WaitIdle();
  EXPECT_EQ(ZoneCount(), 71);
  s.Release(556, 340);
  s.WaitIdle();
  EXPECT_TRUE(s.MidiOut().empty());
  Click(s, kCancel);
  EXPECT_EQ(s.MidiOut(), Audition(mended_));
  EXPECT_TRUE(Same(EditBuffer(), mended_));
}

TEST_F(VoiceEditorTest, RenamedThenCancelledKeepsTheOldName) {
  Session& s = OpenEditor();
  Click(s, kNameField);
  s.Type("Horn");
  s.Enter();
  s.Park();
  EXPECT_EQ(ReadTextAt(390, 408, 10), "BrassHorn ");  // typed at the end
  Click(s, kCancel);
  EXPECT_EQ(Slot().name.View(), "Brass");
  EXPECT_EQ(s.MidiOut(), Repeat(Audition(mended_), 2));  // the name field's click too
}

TEST_F(VoiceEditorTest, EmptiedNameThenDoneStoresAnEmptyName) {
  Session& s = OpenEditor();
  Click(s, kNameField);
  s.Key(27);  // Esc empties the text
  s.Enter();
  s.Park();  // off the name field, which would show highlighted
  EXPECT_EQ(ReadTextAt(390, 408, 5), "     ");
  Click(s, kDone);
  EXPECT_EQ(Slot().name.View(), "");
  EXPECT_TRUE(Same(Slot().data, mended_));
}

TEST_F(VoiceEditorTest, ANameOfSixteenIsStoredWholeAndASeventeenthIsRefused) {
  Session& s = OpenEditor();
  Click(s, kNameField);
  s.Key(27);
  s.Type("ABCDEFGHIJKLMNOPQ");
  s.Enter();
  s.WaitIdle();
  Click(s, kDone);
  EXPECT_EQ(Slot().name.View(), "ABCDEFGHIJKLMNOP");
}

TEST_F(VoiceEditorTest, NoVisibleSelectionShowsTheMessageAndOpensNothing) {
  Session& s = *session_;
  for (const bool hidden : {false, true}) {
    s.Run([hidden] {
      if (hidden) {
        SetSelection(2, 3);
        BankAt(2).count = 2;  // slot 3 now lies above the count
      } else {
        ClearSelection();
      }
    });
    const VoiceData buffer = EditBuffer();
    OpenEditor();
    EXPECT_EQ(ReadTextAt(241, 230, 19), "No sound selected !");
    s.Click(317, 268);  // OK
    s.Park();
    EXPECT_NE(ZoneCount(), 70);
    EXPECT_TRUE(Same(EditBuffer(), buffer));
    EXPECT_TRUE(s.MidiOut().empty());
  }
}

}  // namespace

namespace {

// A/B: the button and Tab toggle between the edited voice and the voice as
// the editor opened it, each toggle heard and shown; a click on a control
// while A is heard goes back to the edit; Done keeps the edit; a click with
// Ctrl held takes the edit as the new A.
TEST_F(VoiceEditorTest, ABTogglesBetweenTheEditAndTheVoiceAsItOpened) {
  Session& s = OpenEditor();
  Click(s, kFreqUp);  // FREQ 14 to 15
  VoiceData edited = mended_;
  VoiceByte(edited, 1) = 0x2F;
  s.ClearMidiOut();
  Click(s, kCompare);
  EXPECT_EQ(s.MidiOut(), Audition(mended_));
  EXPECT_EQ(ReadTextAt(13, 48, 2), "14");
  s.Park();
  EXPECT_EQ(ReadTextAt(455, 450, 3), "[A]");
  s.ClearMidiOut();
  s.Key(kTab);
  s.WaitIdle();
  EXPECT_EQ(s.MidiOut(), Audition(edited));
  EXPECT_EQ(ReadTextAt(13, 48, 2), "15");
  EXPECT_EQ(ReadTextAt(455, 450, 3), "A/B");

  Click(s, kCompare);
  s.ClearMidiOut();
  Click(s, kFreqUp);  // back to the edit, not a step
  EXPECT_EQ(s.MidiOut(), Audition(edited));
  EXPECT_EQ(ReadTextAt(13, 48, 2), "15");

  s.Ctrl(true);
  Click(s, kCompare);  // the edit is A from now on
  s.Ctrl(false);
  Click(s, kFreqUp);  // 15 to 0
  s.ClearMidiOut();
  Click(s, kCompare);
  EXPECT_EQ(s.MidiOut(), Audition(edited));
  Click(s, kDone);  // while A is heard: the edit is kept
  VoiceData last = edited;
  VoiceByte(last, 1) = 0x20;
  EXPECT_TRUE(Same(Slot().data, last));
  EXPECT_TRUE(BackOnMainScreen());
}

}  // namespace
