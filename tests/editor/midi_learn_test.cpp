// MIDI learn through the real program: a right-click on an editor control,
// a controller moved on the built-in instrument's MIDI in, the field it then
// sets, forgetting it, the options file, and the main screen left alone.
#include "editor/midi_learn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/session.h"
#include "editor/screen_probe.h"
#include "platform/state_files.h"
#include "state/settings.h"
#include "ui/zones.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Places in the main screen's or the editor's picture, as x and y.
constexpr int kEditButton[2] = {584, 336};
constexpr int kFreqUp[2] = {20, 31};        // modulator FREQ
constexpr int kModLevelUp[2] = {279, 115};  // modulator LEVEL
constexpr int kCancel[2] = {527, 453};
constexpr int kNotice[2] = {334, 430};
constexpr uint8_t kEscape = 27;

// True when part occurs in all as one unbroken run of bytes.
bool Contains(const Bytes& all, const Bytes& part) {
  return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

// FREQ is the low nibble of byte 1; DETUNE sits above it, so 0x25 reads as 5.
int ModFreq() {
  return VoiceByte(EditBuffer(), 1) & 0x0F;
}

// Starts a program of its own for each test, with a voice of known FREQ and DETUNE selected, so
// that a changed nibble can be told from a kept one.
class MidiLearnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = std::make_unique<Session>();
    Session& s = *session_;
    s.WaitIdle();
    ShowBanks(s, {{"Piano"}, {"Organ", "Brass", "Strings"}, {"Bells"}});
    // Set before the click below selects the voice, so that the edit buffer starts with FREQ 5.
    s.Run([] { VoiceByte(SlotAt(2, 2).data, 1) = 0x25; });  // DETUNE 2, FREQ 5
    s.Click(242, 76);                                       // bank 2, slot 2
    s.Click(400, 40);                                       // bank 3 header
    s.Park();
  }
  // Also called by hand between the cases of the L test, so it must leave the fixture ready for
  // another SetUp.
  void TearDown() override { session_.reset(); }

  // Drops the MIDI sent so far, so that later checks of the output see only what the test itself
  // causes.
  Session& OpenEditor() {
    session_->Click(kEditButton[0], kEditButton[1]);
    session_->ClearMidiOut();
    return *session_;
  }
  void RightClick(const int at[2]) {
    Session& s = *session_;
    s.Press(at[0], at[1], 2);
    s.Release(at[0], at[1]);
    s.WaitIdle();
  }
  std::unique_ptr<Session> session_;
};

// Copies the mappings inside Run, so the checks work on a list that later input does not change.
std::vector<ControllerMapping> Mappings(Session& s) {
  std::vector<ControllerMapping> out;
  s.Run([&out] { out = ControllerMappings(); });
  return out;
}

TEST_F(MidiLearnTest, ARightClickLearnsTheNextControllerWhichThenSetsTheFieldAndPlays) {
  Session& s = OpenEditor();
  RightClick(kFreqUp);
  EXPECT_EQ(ReadTextAt(kNotice[0], kNotice[1], 30), "Move a controller for MOD FREQ");
  EXPECT_EQ(ModFreq(), 5) << "the right-click is not a step";
  // The status byte's low nibble is the channel counted from 0: 0xB2 is channel 3 and is kept as 2
  // in the mapping.
  s.MidiIn({0xB2, 74, 100});  // channel 3
  s.WaitIdle();
  // 30 spaces, the notice's full length, show that it was wiped and not just partly overwritten.
  EXPECT_EQ(ReadTextAt(kNotice[0], kNotice[1], 30), std::string(30, ' '));
  const auto learned = Mappings(s);
  ASSERT_EQ(learned.size(), 1u);
  EXPECT_EQ(learned[0].channel, 2);
  EXPECT_EQ(learned[0].number, 74);
  EXPECT_EQ(learned[0].field, kModFreq);
  EXPECT_EQ(ModFreq(), 5) << "the learning change sets nothing";

  // Cleared again, so that the program change found below comes from this controller move and not
  // from the learning.
  s.ClearMidiOut();
  s.MidiIn({0xB2, 74, 0});
  s.WaitIdle();
  EXPECT_EQ(VoiceByte(EditBuffer(), 1), 0x20) << "FREQ 0, DETUNE kept";
  EXPECT_EQ(ReadTextAt(13, 48, 2), "00");
  EXPECT_TRUE(Contains(s.MidiOut(), {0xC0, 0x64})) << "the audition restruck";

  s.ClearMidiOut();
  // The clock byte 0xF8 between the two messages must disturb neither of them.
  s.MidiIn({0xB2, 74, 127, 0xF8, 0xB1, 74, 0});  // top; then the same number on channel 2
  s.WaitIdle();
  EXPECT_EQ(ModFreq(), 15);
  const Bytes out = s.MidiOut();
  EXPECT_FALSE(Contains(out, {0xB2, 74})) << "the editor's controller goes no further";
  EXPECT_TRUE(Contains(out, {0xB1, 74, 0})) << "another channel's passes";
  EXPECT_EQ(ReadTextAt(13, 48, 2), "15");
}

// Running status carries the controller on; real-time bytes pass between.
TEST_F(MidiLearnTest, ALevelRisesWithItsControllerAndRunningStatusIsFollowed) {
  Session& s = OpenEditor();
  RightClick(kModLevelUp);
  // This message only teaches the controller; its value 1 is not applied.
  s.MidiIn({0xB0, 7, 1});
  s.WaitIdle();
  // The second pair has no status byte of its own. If running status were lost at 0xF8, the field
  // would stay at value 0's result, a stored 99.
  s.MidiIn({0xB0, 7, 0, 0xF8, 7, 127});
  s.WaitIdle();
  // LEVEL is stored upside down in the low 7 bits: controller value 127 stores 0, shown as 99. The
  // mask leaves out bit 7, which is not part of it.
  EXPECT_EQ(VoiceByte(EditBuffer(), 3) & 0x7F, 0) << "stored 0: the loudest";
  EXPECT_EQ(ReadTextAt(272, 132, 2), "99");
  s.MidiIn({0xB0, 7, 0});
  s.WaitIdle();
  EXPECT_EQ(VoiceByte(EditBuffer(), 3) & 0x7F, 99);
}

TEST_F(MidiLearnTest, EscCancelsTheLearningAndNothingIsBound) {
  Session& s = OpenEditor();
  RightClick(kFreqUp);
  s.Key(kEscape);
  s.WaitIdle();
  // Were the learning still waiting, this message would be taken as the controller and show up in
  // the mappings.
  s.MidiIn({0xB0, 74, 0});
  s.WaitIdle();
  EXPECT_TRUE(Mappings(s).empty());
  EXPECT_EQ(ModFreq(), 5);
}

TEST_F(MidiLearnTest, ARightClickOnABoundFieldForgetsItsController) {
  Session& s = OpenEditor();
  // Bound directly, with the channel counted from 0, so the right-click meets a field that already
  // has a controller.
  s.Run([] { BindController(0, 74, kModFreq); });
  // On a bound field the right-click opens a question instead of starting to learn, and the Enter
  // below answers it.
  RightClick(kFreqUp);
  s.Enter();  // OK
  s.WaitIdle();
  EXPECT_TRUE(Mappings(s).empty());
  s.MidiIn({0xB0, 74, 0});
  s.WaitIdle();
  EXPECT_EQ(ModFreq(), 5);
  EXPECT_EQ(ZoneCount(), 71) << "the editor's controls are back";
}

TEST_F(MidiLearnTest, TheBindingIsKeptInTheOptionsFileAndReadBack) {
  Session& s = OpenEditor();
  RightClick(kFreqUp);
  s.MidiIn({0xB0, 74, 3});
  s.WaitIdle();
  // Leaves the editor by Cancel before the file is read: the binding is kept although the voice
  // edit is given up.
  s.Click(kCancel[0], kCancel[1]);
  std::string text;
  ASSERT_EQ(ReadStateFile(OptionsFilePath(), 1 << 16, text), StateRead::Read);
  // The file counts channels from 1, so channel 0 of the mapping is written as 1.
  EXPECT_NE(text.find("learn = 1 74 MOD FREQ\n"), std::string::npos) << text;
  // The reset comes before the load, so that the mapping found afterwards is the one from the
  // file.
  s.Run([] {
    ResetMidiLearn();
    LoadOptionsFile();
  });
  const auto read = Mappings(s);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].number, 74);
  EXPECT_EQ(read[0].field, kModFreq);
}

// Outside the editor a bound controller is forwarded by the thru as any
// other, and the editor opened afterwards does not take it late.
TEST_F(MidiLearnTest, ABoundControllerOutsideTheEditorOnlyPassesThrough) {
  Session& s = *session_;
  s.Run([] { BindController(0, 74, kModFreq); });
  s.ClearMidiOut();
  s.MidiIn({0xB0, 74, 0});
  s.WaitIdle();
  // Compares the whole output: the three bytes pass through once, with no voice message or
  // audition around them.
  EXPECT_EQ(s.MidiOut(), (Bytes{0xB0, 74, 0}));
  OpenEditor();
  // Taken late, the controller's value 0 would have made FREQ 0.
  EXPECT_EQ(ModFreq(), 5);
  EXPECT_TRUE(s.MidiOut().empty());
}

// L, the second way: the parameter under the pointer (an arrow or the value
// between them), else the one stepped last; with neither, a word.
struct LearnKeyCase {
  const char* what;
  const int* stepFirst;  // an arrow clicked before, or nullptr
  const int* pointer;    // where the pointer is when L is typed, nullptr: parked
  const char* notice;
  VoiceFieldId field;
  // A byte of -1 marks the case in which nothing may be learned; field and valueAtZero are then
  // not looked at.
  int byte, valueAtZero;  // the field's byte, and its bits after CC value 0
};

constexpr int kFreqValue[2] = {20, 51};  // between FREQ's arrows

TEST_F(MidiLearnTest, LLearnsForTheParameterUnderThePointerOrTheOneSteppedLast) {
  const LearnKeyCase cases[] = {
      {"on FREQ's up arrow", nullptr, kFreqUp, "Move a controller for MOD FREQ", kModFreq, 1, 0x20},
      {"on FREQ's value", nullptr, kFreqValue, "Move a controller for MOD FREQ", kModFreq, 1, 0x20},
      {"parked, LEVEL stepped", kModLevelUp, nullptr, "Move a controller for MOD LEVEL", kModLevel,
       3, 99},
      {"parked, nothing stepped", nullptr, nullptr, "Point at a parameter, then L", kModFreq, -1,
       0},
  };
  for (const LearnKeyCase& c : cases) {
    // Each case needs a fresh program, as the last step and the mappings would carry over. The old
    // session goes first, because SetUp builds the new one before its assignment would drop the
    // old.
    TearDown();
    SetUp();
    Session& s = OpenEditor();
    if (c.stepFirst) s.Click(c.stepFirst[0], c.stepFirst[1]);
    if (c.pointer) {
      s.MoveTo(c.pointer[0], c.pointer[1]);
    } else {
      // Parked after the step's click, which left the pointer on the arrow; otherwise the arrow
      // under it would decide and not the last step.
      s.Park();
    }
    s.WaitIdle();
    // Taken before L is typed, to show in the last case that neither the key nor the controller
    // changes the voice.
    const uint8_t before = VoiceByte(EditBuffer(), 1);
    s.Type("L");
    s.WaitIdle();
    EXPECT_EQ(ReadTextAt(kNotice[0], kNotice[1], static_cast<int>(std::strlen(c.notice))), c.notice)
        << c.what;
    s.MidiIn({0xB4, 21, 90});  // channel 5, CC 21
    s.WaitIdle();
    const auto learned = Mappings(s);
    if (c.byte < 0) {
      EXPECT_TRUE(learned.empty()) << c.what;
      EXPECT_EQ(VoiceByte(EditBuffer(), 1), before) << c.what;
      continue;
    }
    ASSERT_EQ(learned.size(), 1u) << c.what;
    EXPECT_EQ(learned[0].channel, 4) << c.what;
    EXPECT_EQ(learned[0].number, 21) << c.what;
    EXPECT_EQ(learned[0].field, c.field) << c.what;
    s.MidiIn({0xB4, 21, 0});
    s.WaitIdle();
    // FREQ is compared with its whole byte, so 0x20 also proves that DETUNE 2 was kept. For LEVEL
    // only the low 7 bits count.
    const int mask = c.field == kModFreq ? 0xFF : 0x7F;
    EXPECT_EQ(VoiceByte(EditBuffer(), c.byte) & mask, c.valueAtZero) << c.what;
  }
}

struct ScaleCase {
  VoiceFieldId field;
  uint8_t value;
  int stored;
};

// Calls the scaling directly, without a session. The full range 0 to 127 spreads over the field's
// own: FREQ at 64 is 64 * 15 / 127 = 7.6 and gives 8. LEVEL runs backwards, as its stored 0 is the
// loudest, and the one-bit AMPMOD switches between 63 and 64.
TEST(MidiLearnScale, AControllersRangeCoversTheFieldsAsShown) {
  const ScaleCase cases[] = {
      {kModFreq, 0, 0},    {kModFreq, 127, 15},
      {kModFreq, 64, 8},   {kModLevel, 127, 0},
      {kModLevel, 0, 99},  {kModAmpmod, 63, 0},
      {kModAmpmod, 64, 1}, {kDelay, 127, kVoiceFields[kDelay].max},
  };
  for (const ScaleCase& c : cases)
    EXPECT_EQ(ScaledFieldValue(c.field, c.value), c.stored)
        << kVoiceFields[c.field].name << " " << int(c.value);
}

TEST(MidiLearnNames, EveryFieldHasANameOfItsOwnReadBackInAnyCase) {
  for (int id = 0; id < kVoiceFieldCount; ++id) {
    std::string name = LearnFieldName(static_cast<VoiceFieldId>(id));
    // Looked up in lower case, so the test fails if the search minds the case.
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    VoiceFieldId found;
    // Must hold before found is read, which has no value until the search sets it. Two fields
    // sharing a name would fail the comparison below, since one name can give back only one of
    // them.
    ASSERT_TRUE(FindLearnField(name, found)) << name;
    EXPECT_EQ(found, id) << name;
  }
}

}  // namespace
