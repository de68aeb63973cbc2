#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/voice_bank.h"
#include "driver/session.h"
#include "editor/editor_screen.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/mouse_driver.h"
#include "platform/mpu_port.h"
#include "platform/surface.h"
#include "ui/zones.h"

namespace {

// A MIDI interface that takes every byte and records it.
std::vector<uint8_t> gSent;
const MpuPortBackend kRecordingPort = {
    "recording",
    [] { return kMpuStatusInputEmpty; },
    [] { return uint8_t{0xFF}; },
    [](uint8_t byte) { gSent.push_back(byte); },
    [](uint8_t) {},
    [] { return false; },
};

constexpr int kCancel[2] = {527, 453};
constexpr int kDone[2] = {601, 453};
constexpr int kFreqUp[2] = {20, 31};     // code 1, modulator FREQ
constexpr int kNowhere[2] = {320, 190};  // between two frames, in no zone

void Click(const int at[2]) {
  PushMouseState(0, static_cast<int16_t>(at[0]), static_cast<int16_t>(at[1]));
  PushMouseState(1, static_cast<int16_t>(at[0]), static_cast<int16_t>(at[1]));
  PushMouseState(0, static_cast<int16_t>(at[0]), static_cast<int16_t>(at[1]));
}

int ProgramChanges() {
  int n = 0;
  for (size_t i = 0; i + 1 < gSent.size(); ++i) n += gSent[i] == 0xC0 && gSent[i + 1] == 0x64;
  return n;
}

class VoiceEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    SetHostBackend(&kHeadlessHost);
    SetMpuPort(&kRecordingPort);
    gSent.clear();
    BankAt(2).count = 3;
    for (int s = 1; s <= 3; ++s) {
      VoiceSlot& slot = SlotAt(2, s);
      for (int k = 1; k <= kVoiceBytes; ++k) VoiceByte(slot.data, k) = static_cast<uint8_t>(s * k);
      slot.name.Assign("Voice " + std::to_string(s));
    }
    VoiceByte(SlotAt(2, 2).data, 1) = 0x2E;  // DETUNE 2, FREQ 14
    VoiceByte(SlotAt(2, 2).data, 3) = 0xE4;  // level 100, bit 7 set
    VoiceByte(SlotAt(2, 2).data, 4) = 127;
    SetSelection(2, 2);
    stored_ = SlotAt(2, 2);
    mended_ = stored_.data;
    VoiceByte(mended_, 3) = 0x80;
    VoiceByte(mended_, 4) = 99;
  }
  void TearDown() override { SetMpuPort(nullptr); }

  bool SlotHolds(const VoiceData& data, std::string_view name) {
    const VoiceSlot& slot = SlotAt(2, 2);
    return std::memcmp(slot.data.bytes, data.bytes, kVoiceBytes) == 0 && slot.name.View() == name;
  }

  VoiceSlot stored_;
  VoiceData mended_;
};

TEST_F(VoiceEditorTest, CancelAtOnceAuditionsOnceAndLeavesTheSlot) {
  Click(kCancel);
  RunVoiceEditor();
  EXPECT_EQ(ProgramChanges(), 1);
  EXPECT_TRUE(SlotHolds(stored_.data, "Voice 2"));
  EXPECT_EQ(std::memcmp(gEditBuffer.bytes, mended_.bytes, kVoiceBytes), 0);
  EXPECT_EQ(ZoneCountForTests(), 0);
}

TEST_F(VoiceEditorTest, DoneAtOnceStoresTheMendedLevels) {
  Click(kDone);
  RunVoiceEditor();
  EXPECT_EQ(ProgramChanges(), 1);
  EXPECT_TRUE(SlotHolds(mended_, "Voice 2"));
}

TEST_F(VoiceEditorTest, ThreeStepsThenDoneAuditionsFourTimes) {
  for (int i = 0; i < 3; ++i) Click(kFreqUp);
  Click(kDone);
  RunVoiceEditor();
  EXPECT_EQ(ProgramChanges(), 4);
  VoiceData expected = mended_;
  VoiceByte(expected, 1) = 0x21;  // FREQ 14 + 3 wraps to 1
  EXPECT_TRUE(SlotHolds(expected, "Voice 2"));
}

TEST_F(VoiceEditorTest, ClickOutsideEveryZoneOnlyAuditions) {
  Click(kNowhere);
  Click(kCancel);
  RunVoiceEditor();
  EXPECT_EQ(ProgramChanges(), 2);
  EXPECT_EQ(std::memcmp(gEditBuffer.bytes, mended_.bytes, kVoiceBytes), 0);
  EXPECT_TRUE(SlotHolds(stored_.data, "Voice 2"));
}

TEST_F(VoiceEditorTest, NoVisibleSelectionOpensNothing) {
  constexpr int kMessageOk[2] = {317, 268};
  const VoiceData buffer = gEditBuffer;
  OutTextXY(100, 100, "main screen");
  std::vector<uint8_t> screen(&gSurface.pixels[0][0],
                              &gSurface.pixels[0][0] + sizeof gSurface.pixels);
  for (const int count : {3, 1}) {  // none at all; then one hidden above the count
    if (count == 3) {
      ClearSelection();
    } else {
      SetSelection(2, 2);
    }
    BankAt(2).count = static_cast<uint8_t>(count);
    Click(kMessageOk);  // "No sound selected !" waits for its OK
    RunVoiceEditor();
    EXPECT_TRUE(gSent.empty());
    EXPECT_EQ(std::memcmp(gEditBuffer.bytes, buffer.bytes, kVoiceBytes), 0);
    EXPECT_EQ(std::memcmp(&gSurface.pixels[0][0], screen.data(), screen.size()), 0);
  }
}

}  // namespace
