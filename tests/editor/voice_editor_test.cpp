// The editing loop through the real program: EDIT on the main screen, clicks
// on the editor's controls, and what reaches the instrument and the bank.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/voice_bank.h"
#include "driver/banks.h"
#include "driver/session.h"
#include "editor/screen_probe.h"
#include "platform/mpu_port.h"
#include "platform/surface.h"
#include "ui/zones.h"

namespace {

// A MIDI interface that acknowledges the UART command and records every byte
// the program sends.
std::vector<uint8_t> gSent;
bool gAckDue = false;
const MpuPortBackend kRecordingPort = {
    .name = "recording",
    .readStatus = [] { return gAckDue ? uint8_t{0} : kMpuStatusInputEmpty; },
    .readData =
        [] {
          const bool ack = gAckDue;
          gAckDue = false;
          return ack ? uint8_t{0xFE} : uint8_t{0xFF};
        },
    .writeData = [](uint8_t byte) { gSent.push_back(byte); },
    .writeCommand = [](uint8_t command) { gAckDue = command != 0xFF; },
    .inputPending = [] { return gAckDue; },
};

constexpr int kEditButton[2] = {584, 336};
constexpr int kFreqUp[2] = {20, 31};  // code 1, modulator FREQ
constexpr int kNameField[2] = {500, 411};
constexpr int kCancel[2] = {527, 453};
constexpr int kDone[2] = {601, 453};
constexpr int kNowhere[2] = {320, 190};  // between two frames, in no zone

void Click(Session& s, const int at[2]) {
  s.Click(at[0], at[1]);
}

int ProgramChanges() {
  int n = 0;
  for (size_t i = 0; i + 1 < gSent.size(); ++i) n += gSent[i] == 0xC0 && gSent[i + 1] == 0x64;
  return n;
}

bool Same(const VoiceData& a, const VoiceData& b) {
  return std::memcmp(a.bytes, b.bytes, kVoiceBytes) == 0;
}

// Banks 1 to 3 filled, bank 3 current, "Brass" (bank 2, slot 2) selected with
// both operator levels out of range; nothing sent yet.
class VoiceEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSent.clear();
    gAckDue = false;
    session_ = std::make_unique<Session>(&kRecordingPort);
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
    gSent.clear();
  }
  void TearDown() override { session_.reset(); }

  Session& OpenEditor() {
    Click(*session_, kEditButton);
    return *session_;
  }
  const VoiceSlot& Slot() const { return SlotAt(2, 2); }
  bool BackOnMainScreen() const {
    return ReadTextAt(570, 333, 4) == "EDIT" && gCurrentBank == 1 && ZoneCountForTests() != 70;
  }

  std::unique_ptr<Session> session_;
  VoiceData stored_, mended_;
};

TEST_F(VoiceEditorTest, OpensOnTheSelectedVoiceAndSendsNothing) {
  OpenEditor();
  EXPECT_EQ(ReadTextAt(0, 3, 11), " MODULATOR:");
  EXPECT_EQ(ReadTextAt(390, 408, 5), "Brass");
  EXPECT_EQ(ReadTextAt(272, 132, 2), "99");  // stored 100, brought to 0
  EXPECT_EQ(ReadTextAt(272, 322, 2), "00");  // stored 127, brought to 99
  EXPECT_EQ(ReadTextAt(13, 48, 2), "14");
  EXPECT_EQ(ZoneCountForTests(), 70);
  EXPECT_TRUE(gSent.empty());
}

TEST_F(VoiceEditorTest, CancelAtOnceAuditionsOnceAndLeavesTheSlot) {
  Session& s = OpenEditor();
  Click(s, kCancel);
  EXPECT_EQ(ProgramChanges(), 1);
  EXPECT_TRUE(Same(Slot().data, stored_));
  EXPECT_EQ(Slot().name.View(), "Brass");
  EXPECT_TRUE(Same(gEditBuffer, mended_));  // levels in 0..99
  EXPECT_TRUE(BackOnMainScreen());
}

TEST_F(VoiceEditorTest, DoneAtOnceStoresTheLevelsBroughtIntoRange) {
  Session& s = OpenEditor();
  Click(s, kDone);
  EXPECT_EQ(ProgramChanges(), 1);
  EXPECT_TRUE(Same(Slot().data, mended_));
  EXPECT_EQ(Slot().name.View(), "Brass");
  EXPECT_TRUE(BackOnMainScreen());
}

TEST_F(VoiceEditorTest, ThreeStepsThenDoneAuditionsFourTimes) {
  Session& s = OpenEditor();
  for (int i = 0; i < 3; ++i) Click(s, kFreqUp);
  EXPECT_EQ(ReadTextAt(13, 48, 2), "01");  // 14 + 3 wraps to 1
  EXPECT_EQ(ProgramChanges(), 3);
  Click(s, kDone);
  EXPECT_EQ(ProgramChanges(), 4);
  VoiceData expected = mended_;
  VoiceByte(expected, 1) = 0x21;
  EXPECT_TRUE(Same(Slot().data, expected));
}

TEST_F(VoiceEditorTest, ClickOutsideEveryZoneOnlyAuditions) {
  Session& s = OpenEditor();
  Click(s, kNowhere);
  EXPECT_EQ(ProgramChanges(), 1);
  EXPECT_TRUE(Same(gEditBuffer, mended_));
  Click(s, kCancel);
  EXPECT_EQ(ProgramChanges(), 2);
}

// The press on EDIT is still down when the editor is drawn; it lies over the
// carrier RR's lower arrow and must not step it.
TEST_F(VoiceEditorTest, ThePressThatOpensTheEditorIsNotItsFirstClick) {
  Session& s = *session_;
  s.MoveTo(556, 340);
  s.Press(556, 340);
  s.WaitIdle();
  EXPECT_EQ(ZoneCountForTests(), 70);
  s.Release(556, 340);
  s.WaitIdle();
  EXPECT_TRUE(gSent.empty());
  Click(s, kCancel);
  EXPECT_EQ(ProgramChanges(), 1);
  EXPECT_TRUE(Same(gEditBuffer, mended_));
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
  EXPECT_EQ(ProgramChanges(), 2);  // the name field's click auditions too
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
    const VoiceData buffer = gEditBuffer;
    OpenEditor();
    EXPECT_EQ(ReadTextAt(241, 230, 19), "No sound selected !");
    s.Click(317, 268);  // OK
    s.Park();
    EXPECT_NE(ZoneCountForTests(), 70);
    EXPECT_TRUE(Same(gEditBuffer, buffer));
    EXPECT_TRUE(gSent.empty());
  }
}

}  // namespace
