// The built-in virtual instrument seen from outside: what a click auditions
// and what KEEP sends ends up in the instrument's voice memories, and its
// bulk dump (F12) brings those memories back into a bank, which is saved and
// read byte for byte.
#include <chrono>
#include <thread>

#include "e2e/user.h"

namespace {

using Instrument = User;

TEST_F(Instrument, AuditionAndKeepReachItsMemoriesAndTheBulkDumpBringsThemBack) {
  WriteBytes("START.480", BankFileBytes({{"Alpha", PatternVoice(1)},
                                         {"Beta", PatternVoice(2)},
                                         {"Gamma sixteen ch", PatternVoice(3)}}));
  Launch();
  OpenBank("START.480");

  SelectVoice(1, 3);
  Click(200, 464);  // KEEP 1: memory 1
  Park();
  // The name centred in box 1: x = 256 - 168 - 4 * 16.
  WaitForText(24, 461, "Gamma sixteen ch");
  SelectVoice(1, 1);
  Click(460, 464);  // KEEP 2: memory 2
  Park();
  WaitForText(512 - 168 - 4 * 5, 461, "Alpha");
  SelectVoice(1, 2);  // the audition: memory 0

  Click(238, 40);  // bank 2 takes the dump
  ChooseFromFileMenu(FileItem::kImport);
  WaitForMessage("Import from ?");
  Click(317, 268);  // Synth
  WaitForText(205, 230, "Ready for Memory Bulk Dump !");
  EXPECT_TRUE(Shot().TextAt(225, 260, "Press any key to cancel"));
  Key("F12");
  Park();
  ScreenImage s = WaitForText(RowX(2), RowY(5), "Recieved Sound !");
  for (int slot = 1; slot <= 4; ++slot)
    EXPECT_TRUE(s.TextAt(RowX(2), RowY(slot), "Recieved Sound !"));
  EXPECT_FALSE(s.TextAt(RowX(2), RowY(6), "Recieved Sound !"));
  EXPECT_FALSE(s.TextAt(205, 230, "Ready for Memory Bulk Dump !")) << "the wait box closed";

  Click(238, 40);
  ChooseFromFileMenu(FileItem::kSave);
  SelectorChoose("Save", "DUMP.480");
  WaitUntil([&] { return ReadBytes("DUMP.480").size() == 5 * 48; }, "DUMP.480 with five records");
  const std::vector<uint8_t> dump = ReadBytes("DUMP.480");
  const std::vector<uint8_t> memories012 = BankFileBytes({{"Recieved Sound !", PatternVoice(2)},
                                                          {"Recieved Sound !", PatternVoice(3)},
                                                          {"Recieved Sound !", PatternVoice(1)}});
  EXPECT_EQ(std::vector<uint8_t>(dump.begin(), dump.begin() + 3 * 48), memories012)
      << "memories 0, 1 and 2 hold the audition, KEEP 1 and KEEP 2";
  for (int record = 3; record < 5; ++record)
    EXPECT_EQ(std::string(dump.begin() + 48 * record, dump.begin() + 48 * record + 16),
              "Recieved Sound !");
}

// Waiting for a dump that never comes does not end the program (no MIDI
// time-out there); any key ends the wait and the bank stays as it was.
TEST_F(Instrument, AKeyEndsABulkDumpWaitThatGetsNothing) {
  Launch();
  ChooseFromFileMenu(FileItem::kImport);
  WaitForMessage("Import from ?");
  Click(317, 268);
  WaitForText(205, 230, "Ready for Memory Bulk Dump !");
  // Longer than any MIDI time-out of the interface.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  ASSERT_TRUE(Running());
  Key("x");
  Park();
  const ScreenImage s = WaitFor(
      [](const ScreenImage& now) { return !now.TextAt(205, 230, "Ready for Memory Bulk Dump !"); },
      "the wait box to close");
  EXPECT_EQ(s.CountColour(3, 53, 149, 307, 15), 0) << "bank 1 stays empty";
  ChooseFromFileMenu(FileItem::kQuit);
  EXPECT_EQ(WaitExit(), 0);
}

}  // namespace
