// KEEP as one model through the whole program: the boxes show the kept
// voices' names whatever redrew the screen, Resend keeps sends exactly the
// voices the boxes name, and KEEP sends the voice its slot holds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/kept_voices.h"
#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/midi_bytes.h"
#include "driver/session.h"
#include "files/file_driver.h"
#include "window/menu_driver.h"

namespace {

constexpr int kKeep1X = 208, kKeep2X = 464, kKeepY = 464;
constexpr int kEditX = 584, kButtonY = 336;
constexpr int kFreqUpX = 20, kFreqUpY = 31;  // the editor's modulator FREQ, upper arrow
constexpr int kCancelX = 527, kDoneX = 601, kEditorButtonY = 453;
constexpr int kKeptNameY = 461;
constexpr int kResendKeeps = 2;

void Select(Session& s, int slot) {
  s.Click(76, 16 * slot + 44);
}

// Where a KEEP box centres a name of n characters.
int KeptNameX(int keepSlot, const std::string& name) {
  return (keepSlot == 1 ? 88 : 344) - 4 * static_cast<int>(name.size());
}

bool BoxShows(int keepSlot, const std::string& name) {
  return ShowsText(KeptNameX(keepSlot, name), kKeptNameY, name);
}

void EditAndLeave(Session& s, int leaveX) {
  s.Click(kEditX, kButtonY);
  s.Click(kFreqUpX, kFreqUpY);
  s.Click(leaveX, kEditorButtonY);
  s.Park();
}

TEST(Keep, BothBoxesKeepTheirNamesWhateverRedrewTheScreenAndResendSendsThem) {
  const struct {
    const char* what;
    std::function<void(Session&)> act;
  } cases[] = {
      {"EDIT, Done", [](Session& s) { EditAndLeave(s, kDoneX); }},
      {"EDIT, Cancel", [](Session& s) { EditAndLeave(s, kCancelX); }},
      {"Open", [](Session& s) { RunWithName(s, FileItem::Open, "keep.480"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Session s;
    ShowBanks(s, {{"Piano", "Organ", "Bass"}});
    RunWithName(s, FileItem::Save, "keep.480");
    Select(s, 1);
    s.Click(kKeep1X, kKeepY);
    Select(s, 2);
    s.Click(kKeep2X, kKeepY);
    Select(s, 3);  // the voice the editor works on
    c.act(s);
    s.Park();
    EXPECT_TRUE(BoxShows(1, "Piano"));
    EXPECT_TRUE(BoxShows(2, "Organ"));
    s.ClearMidiOut();
    ChooseMenuRow(s, MenuTitle::Midi, kResendKeeps);
    EXPECT_EQ(Hex(s.MidiOut()), Hex(Message(TestVoice(1), 1) + Bytes{0xC1, 0x65} +
                                    Message(TestVoice(2), 2) + Bytes{0xC2, 0x66}));
  }
}

// The editor auditions every step; Cancel throws the steps away, and KEEP
// then sends the voice as its slot holds it, not the last one auditioned.
TEST(Keep, AfterTheEditorsCancelKeepSendsTheVoiceTheSlotHolds) {
  for (const int keep : {1, 2}) {
    SCOPED_TRACE(keep);
    Session s;
    ShowBanks(s, {{"Piano"}});
    Select(s, 1);
    EditAndLeave(s, kCancelX);
    ASSERT_TRUE(SameVoice(SlotAt(1, 1).data, TestVoice(1)));
    s.ClearMidiOut();
    s.Click(keep == 1 ? kKeep1X : kKeep2X, kKeepY);
    EXPECT_EQ(Hex(s.MidiOut()), Hex(Bytes{0xC0, 0x64, 0xC1, 0x65, 0xC2, 0x66} +
                                    Message(TestVoice(1), static_cast<uint8_t>(keep))));
    EXPECT_TRUE(SameVoice(KeptVoiceAt(keep).voice, TestVoice(1)));
    EXPECT_TRUE(BoxShows(keep, "Piano"));
  }
}

}  // namespace
