// The Midi menu through the whole program: its items and zones, Resend keeps
// and All notes off byte for byte at the built-in instrument.
#include <gtest/gtest.h>

#include <string>

#include "driver/banks.h"
#include "driver/midi_bytes.h"
#include "driver/session.h"
#include "files/file_driver.h"
#include "ui/zones.h"
#include "window/menu_driver.h"

namespace {

enum MidiRow { kPorts = 1, kResendKeeps = 2, kAllNotesOff = 3 };

TEST(MidiMenu, OpensUnderItsTitleWithThreeItems) {
  Session s;
  s.WaitIdle();
  OpenMenu(s, MenuTitle::Midi);
  EXPECT_TRUE(ShowsText(114, 28, "Ports..."));
  EXPECT_TRUE(ShowsText(114, 44, "Resend keeps"));
  EXPECT_TRUE(ShowsText(114, 60, "All notes off"));
  EXPECT_EQ(s.Pixel(104, 23), 15) << "the frame's top left";
  EXPECT_EQ(s.Pixel(228, 72), 15) << "the frame's bottom right: 13 characters wide";
  ASSERT_EQ(ZoneCount(), 3);
  for (ZoneCode code = 1; code <= 3; ++code) {
    const HotZone z = ZoneAt(code);
    EXPECT_EQ(z.x1, 106);
    EXPECT_EQ(z.x2, 226);
    EXPECT_EQ(z.y1, 25 + 16 * (code - 1));
  }
  s.Release(120, 10);
  s.Park();
  EXPECT_EQ(s.Pixel(104, 23), 15) << "released on the title: open for a second click";
  s.Click(120, 10);
  s.Park();
  EXPECT_EQ(s.Pixel(104, 23), 0) << "a click on its title again: the menu is gone";
}

TEST(MidiMenu, ResendKeepsSendsEachKeptVoiceWithItsProgramChange) {
  Session s;
  s.WaitIdle();
  ShowBanks(s, {{"One", "Two", "Three"}});
  s.Click(20, 58);    // voice 1
  s.Click(200, 464);  // KEEP 1
  s.Click(20, 90);    // voice 3
  s.Click(460, 464);  // KEEP 2
  s.Click(20, 74);    // voice 2: the edit buffer holds another voice now
  s.Park();
  s.ClearMidiOut();
  ChooseMenuRow(s, MenuTitle::Midi, kResendKeeps);
  const Bytes want =
      Message(TestVoice(1), 1) + Bytes{0xC1, 0x65} + Message(TestVoice(3), 2) + Bytes{0xC2, 0x66};
  EXPECT_EQ(Hex(s.MidiOut()), Hex(want));
  EXPECT_EQ(s.MidiOut()[0], 0xF0);
  EXPECT_EQ(s.MidiOut()[1], 0x43);
}

TEST(MidiMenu, ResendKeepsWithNothingKeptSaysSo) {
  Session s;
  s.WaitIdle();
  s.ClearMidiOut();
  ChooseMenuRow(s, MenuTitle::Midi, kResendKeeps);
  EXPECT_TRUE(ShowsMessage("No voice kept yet !"));
  PressOk(s);
  EXPECT_TRUE(s.MidiOut().empty());
}

TEST(MidiMenu, AllNotesOffEndsEachSoundingNoteThenTellsEveryChannel) {
  Session s;
  s.WaitIdle();
  // Through the thru: channel 1 as it comes, channel 6 split onto channel 2
  // below middle C; a note ended again and a note on with velocity 0 are
  // not sounding; running status counts.
  s.MidiIn({0x90, 60, 100, 64, 90, 0x95, 40, 90, 0x80, 64, 0, 0x90, 70, 1, 70, 0});
  s.WaitIdle();
  s.ClearMidiOut();
  ChooseMenuRow(s, MenuTitle::Midi, kAllNotesOff);
  Bytes want = {0x80, 60, 0x40, 0x81, 40, 0x40};
  for (uint8_t channel = 0; channel < 16; ++channel)
    want = want + Bytes{static_cast<uint8_t>(0xB0 | channel), 123, 0,
                        static_cast<uint8_t>(0xB0 | channel), 120, 0};
  EXPECT_EQ(Hex(s.MidiOut()), Hex(want));
  s.ClearMidiOut();
  ChooseMenuRow(s, MenuTitle::Midi, kAllNotesOff);
  EXPECT_EQ(s.MidiOut().size(), 16u * 6) << "nothing sounds any more: the controllers only";
}

}  // namespace
