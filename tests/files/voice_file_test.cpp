/*
 * Runs the program in a Session and takes it through exporting the working voice to a SysEx file,
 * importing voices from a file and receiving the instrument's bulk dump. Most tests set up a bank
 * or the edit buffer, work the menus and selector as a user would, then compare file bytes, bank
 * slots and the text on screen. The expected messages are built here and not by the program's
 * codec, so an error in the codec cannot hide in both. The dump tests share the fixture but feed
 * their bytes through MIDI, and wait for the session to go idle before they look at the result.
 */
#include "files/voice_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/counting_host.h"
#include "driver/disk_faults.h"
#include "driver/temp_dir.h"
#include "driver/voices.h"
#include "editor/screen_probe.h"
#include "files/file_driver.h"
#include "instrument/virtual_instrument.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace {

// The message as the synthesizer's format defines it, built here by hand.
Bytes Message(const VoiceData& v, uint8_t number) {
  // The voice number travels as two nibbles, high one first: 20 would be sent as 01 04.
  Bytes m = {0xF0,
             0x43,
             0x76,
             0x00,
             static_cast<uint8_t>(number >> 4),
             static_cast<uint8_t>(number & 0x0F)};
  // Splitting each voice byte into nibbles keeps the data below 80, as SysEx requires. Byte k
  // lands at offsets 2k + 4 and 2k + 5, so byte 1 is at 6 and 7, and byte 32 at 68 and 69.
  for (int k = 1; k <= kVoiceBytes; ++k) {
    m.push_back(VoiceByte(v, k) >> 4);
    m.push_back(VoiceByte(v, k) & 0x0F);
  }
  // The sum starts at offset 4, so it covers the number and the voice but not the four header
  // bytes. The checksum brings it up to a multiple of 128: a sum of 300 leaves 44, so 84 is added.
  // The outer % 128 turns the 128 that an even multiple would give into 0, since 128 is no valid
  // data byte.
  unsigned sum = 0;
  for (size_t i = 4; i < m.size(); ++i) sum += m[i];
  m.push_back(static_cast<uint8_t>((128 - sum % 128) % 128));
  m.push_back(0xF7);
  return m;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class VoiceFileTest : public testing::Test {
 protected:
  // The directory is declared first so that it exists before the session starts and is removed
  // only after the session has ended.
  TempDir dir_;
  Session s_;
};

TEST_F(VoiceFileTest, ExportWritesTheSeventyTwoBytesOfTheEditBuffer) {
  s_.Run([] { EditBuffer() = CountingVoice(1); });
  RunWithName(s_, FileItem::Export, "one.syx");
  const Bytes file = ReadFileBytes("one.syx");
  ASSERT_EQ(file.size(), 72u);
  // Export gives its voice the number 1, hence the 00 01 at the end of the header.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), (Bytes{0xF0, 0x43, 0x76, 0x00, 0x00, 0x01}));
  EXPECT_EQ(file[6], 0x00);  // byte 1 = 0x01: high nibble, low nibble
  EXPECT_EQ(file[7], 0x01);
  EXPECT_EQ(file[68], 0x02);  // byte 32 = 0x20
  EXPECT_EQ(file[69], 0x00);
  EXPECT_EQ(file[71], 0xF7);
  // Comparing the whole file also covers the checksum at offset 70, which the checks above pass
  // by.
  EXPECT_EQ(file, Message(CountingVoice(1), 1));

  RunWithName(s_, FileItem::Export, "two.syx");
  EXPECT_EQ(ReadFileBytes("two.syx"), file) << "the same voice gives the same file";
}

TEST_F(VoiceFileTest, ExportAsksBeforeOverwriting) {
  WriteFileBytes("old.syx", {1, 2});
  s_.Run([] { EditBuffer() = CountingVoice(5); });
  RunWithName(s_, FileItem::Export, "OLD.SYX");  // the name on disk differs in case
  EXPECT_TRUE(ShowsMessage("Overwrite old OLD.SYX ?"));
  ConfirmCancel(s_);
  EXPECT_EQ(ReadFileBytes("old.syx"), (Bytes{1, 2}));
  RunWithName(s_, FileItem::Export, "OLD.SYX");
  ConfirmOk(s_);
  EXPECT_EQ(ReadFileBytes("old.syx"), Message(CountingVoice(5), 1));
  // A single name shows that the old file was replaced under its own spelling, with no second
  // OLD.SYX beside it.
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"old.syx"}));
}

TEST_F(VoiceFileTest, AnExportThatFailsWhileWritingLeavesTheOldFile) {
  if (const std::string why = WhyNoFullDisk(); !why.empty()) GTEST_SKIP() << why;
  WriteFileBytes("old.syx", Bytes(100, 0x33));
  RunWithName(s_, FileItem::Export, "old.syx");
  ASSERT_TRUE(ShowsMessage("Overwrite old old.syx ?"));
  {
    // The inner block confines the full disk to the confirmed write, so the message is dismissed
    // and the files are read under normal conditions.
    const FullDisk full(50);  // the disk fills after 50 of the 72 bytes
    ConfirmOk(s_);
  }
  EXPECT_TRUE(ShowsMessage("Error writing old.syx:", kFullDiskReason)) << "and why";
  PressOk(s_);
  EXPECT_EQ(ReadFileBytes("old.syx"), Bytes(100, 0x33));
  // No partly written file may stay behind under another name either.
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"old.syx"}));
}

TEST_F(VoiceFileTest, ExportToAPlaceWhereNoFileCanBeSaysSo) {
  RunWithName(s_, FileItem::Export, "nodir/v.syx");
  EXPECT_TRUE(ShowsMessage("Error creating nodir/v.syx:", "No such file or directory !"));
  PressOk(s_);
}

// One import of a file with three voices into a bank that already holds some. The bank ends with
// min(16, before + 3) voices, and the message names the difference: from 14 it reaches 16, so 2
// were imported.
struct ImportCase {
  int voicesBefore;
  int voicesAfter;
  const char* message;  // "": none
};

TEST_F(VoiceFileTest, ImportTakesEveryValidMessageAmongOtherBytes) {
  // Broken and foreign system exclusives around the messages.
  const Bytes garbage = {0x00, 0xF0, 0x43, 0x12, 0xF7, 0xF0, 0x41};
  // The messages carry the numbers 1, 3 and 0. A file import ignores these and takes the voices in
  // file order, unlike the bulk dump, which waits for each number in turn.
  WriteFileBytes("three.syx",
                 Join({garbage, Message(CountingVoice(10), 1), garbage,
                       Message(CountingVoice(20), 3), Message(CountingVoice(30), 0), garbage}));
  // A bank that fills takes what fits and says how many that was.
  const ImportCase cases[] = {{0, 3, ""},
                              {13, 16, ""},
                              {14, 16, "Only 2 voices were imported !"},
                              {15, 16, "Only 1 voices were imported !"},
                              {16, 16, "Only 0 voices were imported !"}};
  for (const ImportCase& c : cases) {
    std::vector<std::string> names(static_cast<size_t>(c.voicesBefore), "Mine");
    ShowBanks(s_, {names});
    // Voice 7 is not in the file, so any imported voice that reached the edit buffer would show.
    s_.Run([] { EditBuffer() = CountingVoice(7); });
    ChooseFileItem(s_, FileItem::Import);
    EXPECT_TRUE(ShowsMessage("Import from ?"));
    // True answers the question with a file; the bulk dump tests pass false to choose the
    // instrument.
    ChooseImportFrom(s_, true);
    EXPECT_EQ(NameFieldShown(), "*.*");
    TypeName(s_, "three.syx");
    AcceptSelector(s_);
    ASSERT_EQ(BankAt(1).count, c.voicesAfter) << "from " << c.voicesBefore;
    const VoiceData sent[] = {CountingVoice(10), CountingVoice(20), CountingVoice(30)};
    // Only the slots the import filled are compared: from 14 these are slots 15 and 16, against
    // the first two voices sent, and from 16 there are none.
    for (int slot = c.voicesBefore + 1; slot <= c.voicesAfter; ++slot) {
      EXPECT_EQ(SlotAt(1, slot).name.View(), "Inported Sound !");
      EXPECT_EQ(DataOf(SlotAt(1, slot).data), DataOf(sent[slot - c.voicesBefore - 1]));
    }
    EXPECT_EQ(RowsShown(1).size(), static_cast<size_t>(c.voicesAfter))
        << "the bank is drawn before the message";
    EXPECT_EQ(DataOf(EditBuffer()), DataOf(CountingVoice(7))) << "the working voice stays";
    if (*c.message != '\0') {
      EXPECT_TRUE(ShowsMessage(c.message)) << "from " << c.voicesBefore;
      PressOk(s_);
    }
    // With room for all three voices the import is silent; a count is told only when some did not
    // fit.
    EXPECT_FALSE(ShowsMessage("Only 3 voices were imported !"));
  }
}

// An import adds voices to the bank and leaves the working voice alone: Export
// still writes the voice last played, and the editor's Cancel leaves it so.
TEST_F(VoiceFileTest, AnImportLeavesTheWorkingVoiceThatExportAndTheEditorSee) {
  WriteFileBytes("two.syx", Join({Message(CountingVoice(10), 1), Message(CountingVoice(20), 2)}));
  ShowBanks(s_, {{"Mine"}});
  s_.Click(76, 60);  // plays "Mine"
  ChooseFileItem(s_, FileItem::Import);
  ChooseImportFrom(s_, true);
  TypeName(s_, "two.syx");
  AcceptSelector(s_);
  ASSERT_EQ(BankAt(1).count, 3);
  RunWithName(s_, FileItem::Export, "after.syx");
  // Slot 1 holds TestVoice(1). Had the import gone through the edit buffer, the file would hold
  // CountingVoice(20), the last voice read.
  EXPECT_EQ(ReadFileBytes("after.syx"), Message(TestVoice(1), 1));
  // Cancel puts back the voice the editor started from, so the second export would show it if that
  // were an imported one.
  s_.Click(584, 336);  // EDIT on "Mine"
  s_.Click(527, 453);  // Cancel
  RunWithName(s_, FileItem::Export, "cancel.syx");
  EXPECT_EQ(ReadFileBytes("cancel.syx"), Message(TestVoice(1), 1));
  EXPECT_EQ(DataOf(SlotAt(1, 1).data), DataOf(TestVoice(1)));
  EXPECT_EQ(DataOf(SlotAt(1, 3).data), DataOf(CountingVoice(20)));
}

TEST_F(VoiceFileTest, AnImportThatFindsNoVoiceSaysSo) {
  Bytes cut = Message(CountingVoice(1), 1);
  // 40 of the 72 bytes: the header is right, but the checksum and the closing F7 never come.
  cut.resize(40);
  struct Case {
    const char* name;
    Bytes file;
  };
  // The noise begins with F0 43 like a voice message, but has 12 where the third byte must be 76.
  const Case cases[] = {{"empty.syx", {}},
                        {"noise.syx", {0x00, 0xF0, 0x43, 0x12, 0xF7, 0x41, 0x1A}},
                        {"cut.syx", cut}};
  for (const Case& c : cases) {
    WriteFileBytes(c.name, c.file);
    ShowBanks(s_, {{"Mine"}});
    ChooseFileItem(s_, FileItem::Import);
    ChooseImportFrom(s_, true);
    TypeName(s_, c.name);
    AcceptSelector(s_);
    EXPECT_TRUE(ShowsMessage("No voice found in " + std::string(c.name) + " !")) << c.name;
    PressOk(s_);
    EXPECT_EQ(BankAt(1).count, 1) << c.name;
  }
}

TEST_F(VoiceFileTest, ImportOfAMissingFileSaysSoAndCancelSaysNothing) {
  ChooseFileItem(s_, FileItem::Import);
  ChooseImportFrom(s_, true);
  TypeName(s_, "gone.syx");
  AcceptSelector(s_);
  EXPECT_TRUE(ShowsMessage("Cannot open gone.syx !"));
  PressOk(s_);
  ChooseFileItem(s_, FileItem::Import);
  ChooseImportFrom(s_, true);
  CancelSelector(s_);
  // With nothing between its two spaces, this is how the message would read if a cancelled
  // selector were taken for a file name.
  EXPECT_FALSE(ShowsMessage("Cannot open  !"));
  EXPECT_EQ(BankAt(1).count, 0);
}

// A SysEx file is binary: a byte 26 is a byte like any other, and only the
// physical end of the file ends the import.
TEST_F(VoiceFileTest, AByte26DoesNotEndTheImport) {
  struct Case {
    const char* what;
    Bytes file;
    int found;
  };
  const Case cases[] = {
      {"00 1A before a message", Join({{0x00, 0x1A}, Message(CountingVoice(1), 1)}), 1},
      {"1A between two messages",
       Join({Message(CountingVoice(1), 1), {0x1A}, Message(CountingVoice(2), 1)}), 2},
      {"1A after the last message", Join({Message(CountingVoice(1), 1), {0x1A}}), 1},
      {"1A alone", {0x1A}, 0},
  };
  for (const Case& c : cases) {
    WriteFileBytes("26.syx", c.file);
    // Each case starts from an empty bank, so the bank's count must equal the number found in this
    // file alone.
    ShowBanks(s_, {{}});
    // Starting from -1 keeps an import that never ran from passing as one that found 0.
    int found = -1;
    s_.Run([&] { found = ImportVoicesFromFile("26.syx"); });
    EXPECT_EQ(found, c.found) << c.what;
    EXPECT_EQ(BankAt(1).count, c.found) << c.what;
  }
  EXPECT_EQ(DataOf(SlotAt(1, 1).data), DataOf(CountingVoice(1)));
}

// SysEx from the wild: a message cut short, a stray F0 43 and real-time
// bytes inside messages cost no valid message.
TEST_F(VoiceFileTest, ImportTakesTheValidMessagesOfAWildFile) {
  const Bytes one = Message(CountingVoice(10), 1);
  Bytes sensed = Message(CountingVoice(20), 1);
  // Inserting from the back keeps the earlier offsets valid, so the three bytes land before
  // offsets 60, 40 and 20 of the original message.
  for (long at : {60L, 40L, 20L}) sensed.insert(sensed.begin() + at, 0xFE);
  // The first piece stops after 33 bytes, between the two nibbles of voice byte 14, and the same
  // message follows whole. The reader must start afresh at the new F0 instead of taking it as the
  // missing nibble.
  WriteFileBytes("wild.syx", Join({Bytes(one.begin(), one.begin() + 33),
                                   one,
                                   {0xF0, 0x43},
                                   sensed,
                                   {0xF8},
                                   Message(CountingVoice(30), 1)}));
  ShowBanks(s_, {{}});
  ChooseFileItem(s_, FileItem::Import);
  ChooseImportFrom(s_, true);
  TypeName(s_, "wild.syx");
  AcceptSelector(s_);
  ASSERT_EQ(BankAt(1).count, 3);
  const VoiceData sent[] = {CountingVoice(10), CountingVoice(20), CountingVoice(30)};
  for (int slot = 1; slot <= 3; ++slot)
    EXPECT_EQ(DataOf(SlotAt(1, slot).data), DataOf(sent[slot - 1])) << "slot " << slot;
}

// A message that fails adds nothing and leaves the edit buffer as it was,
// so KEEP and Export go on sending and writing the voice the user had.
TEST_F(VoiceFileTest, ARejectedImportLeavesTheEditBufferAsItWas) {
  Bytes badChecksum = Message(CountingVoice(40), 1);
  // Offset 70 is the checksum, so the voice itself is intact and only the sum is wrong.
  ++badChecksum[70];
  const Bytes whole = Message(CountingVoice(50), 1);
  const Bytes cutShort(whole.begin(), whole.begin() + 40);
  Bytes earlyEnd(whole.begin(), whole.begin() + 40);
  earlyEnd.push_back(0xF7);
  Bytes allFs = {0xF0, 0x43, 0x76, 0x00};
  // The 66 nibbles are 2 for the number and 64 for the voice. They add up to 66 x 15 = 990, which
  // leaves 94 and calls for a checksum of 34. With the 00 below, the message has the right length
  // and form and fails by its checksum alone.
  allFs.resize(4 + 66, 0x0F);
  allFs.push_back(0x00);
  allFs.push_back(0xF7);
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {{"a checksum one too high", badChecksum},
                        {"a message cut short by the end", cutShort},
                        {"an F7 in the middle", earlyEnd},
                        {"66 nibbles 0F and a wrong checksum", allFs}};
  for (const Case& c : cases) {
    WriteFileBytes("bad.syx", c.file);
    ShowBanks(s_, {{}});
    s_.Run([] { EditBuffer() = CountingVoice(7); });
    int found = -1;
    s_.Run([&] { found = ImportVoicesFromFile("bad.syx"); });
    EXPECT_EQ(found, 0) << c.what;
    EXPECT_EQ(BankAt(1).count, 0) << c.what;
    EXPECT_EQ(DataOf(EditBuffer()), DataOf(CountingVoice(7))) << c.what;
  }
  RunWithName(s_, FileItem::Export, "kept.syx");
  EXPECT_EQ(ReadFileBytes("kept.syx"), Message(CountingVoice(7), 1));
}

using BulkDumpTest = VoiceFileTest;

TEST_F(BulkDumpTest, TheInstrumentsBulkDumpBringsItsFiveVoices) {
  ChooseFileItem(s_, FileItem::Import);
  ChooseImportFrom(s_, false);
  EXPECT_TRUE(ShowsText(205, 230, "Ready for Memory Bulk Dump !"));
  s_.StartBulkDump();  // F12 on the instrument
  s_.WaitIdle();
  ASSERT_EQ(BankAt(1).count, 5);
  for (int slot = 1; slot <= 5; ++slot) {
    EXPECT_EQ(SlotAt(1, slot).name.View(), "Recieved Sound !");
    // The instrument's memory counts from 0, the bank's slots from 1.
    EXPECT_EQ(DataOf(SlotAt(1, slot).data), DataOf(VirtualInstrumentMemory(slot - 1)));
  }
  EXPECT_EQ(RowsShown(1).size(), 5u);
  EXPECT_FALSE(ShowsText(225, 260, "Press any key to cancel"));
}

// A bank that fills during the dump tells how many it took, as a file
// import does; one with room for all says nothing.
TEST_F(BulkDumpTest, ABankThatFillsTellsHowManyVoicesItTook) {
  // The dump brings five voices, so 11 is the fullest bank that still takes them all: 11 + 5 = 16.
  // From 14 only 2 fit, and from 16 none.
  const struct {
    int voicesBefore;
    const char* notice;  // nullptr: none
  } cases[] = {
      {14, "Only 2 voices were imported !"}, {11, nullptr}, {16, "Only 0 voices were imported !"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.voicesBefore);
    std::vector<std::string> names;
    for (int i = 1; i <= c.voicesBefore; ++i) names.push_back("v" + std::to_string(i));
    ShowBanks(s_, {names});
    ChooseFileItem(s_, FileItem::Import);
    ChooseImportFrom(s_, false);
    s_.StartBulkDump();
    // The dump comes paced at MIDI's rate: until its end is told, or its
    // voices are in.
    const int voicesAfter = std::min(16, c.voicesBefore + 5);
    // The dump arrives in real time, so the test polls every 20 ms. After 5 seconds it gives up,
    // and the checks below then fail instead of the test hanging.
    for (int waited = 0;
         waited < 5000 && !(c.notice ? ShowsMessage(c.notice) : BankAt(1).count == voicesAfter);
         waited += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      s_.WaitIdle();
    }
    s_.WaitIdle();
    EXPECT_EQ(BankAt(1).count, voicesAfter);
    if (!c.notice) {
      // The notice has 29 characters and would be centred on x = 317. At 8 pixels a character its
      // left half takes 4 x 29 = 116, so it would start at 201, where four blanks show that none
      // was drawn.
      EXPECT_EQ(ReadTextAt(317 - 4 * 29, 230, 4), "    ") << "no notice";
      continue;
    }
    EXPECT_TRUE(ShowsMessage(c.notice));
    EXPECT_EQ(RowsShown(1).size(), 16u) << "the bank shows what it took under the notice";
    PressOk(s_);
  }
}

TEST_F(BulkDumpTest, ADumpSkipsWhatIsNotItsNextMessage) {
  ChooseFileItem(s_, FileItem::Import);
  ChooseImportFrom(s_, false);
  EXPECT_TRUE(ShowsText(205, 230, "Ready for Memory Bulk Dump !"));
  EXPECT_TRUE(ShowsText(225, 260, "Press any key to cancel"));
  // A foreign message and one for a later voice come first: both are passed over.
  Bytes foreign = Message(CountingVoice(9), 0);
  // The checksum does not cover the header, so it stays right and only the changed second byte
  // makes the message foreign.
  foreign[1] = 0x41;
  // The dump takes the numbers 0 to 4 in order. Voice 9 comes under number 3 while 0 is still
  // awaited and is dropped; slot 4 must later get voice 4 from the message that comes in its turn.
  s_.MidiIn(Join({foreign, Message(CountingVoice(9), 3), Message(CountingVoice(1), 0),
                  Message(CountingVoice(2), 1), Message(CountingVoice(3), 2),
                  Message(CountingVoice(4), 3), Message(CountingVoice(5), 4)}));
  s_.WaitIdle();
  ASSERT_EQ(BankAt(1).count, 5);
  for (int slot = 1; slot <= 5; ++slot) {
    EXPECT_EQ(SlotAt(1, slot).name.View(), "Recieved Sound !");
    EXPECT_EQ(DataOf(SlotAt(1, slot).data), DataOf(CountingVoice(slot)));
  }
  EXPECT_FALSE(ShowsText(225, 260, "Press any key to cancel"));
  EXPECT_EQ(RowsShown(1).size(), 5u);
}

TEST_F(BulkDumpTest, AKeyDuringTheDumpKeepsTheVoicesReceivedSoFar) {
  ChooseFileItem(s_, FileItem::Import);
  ChooseImportFrom(s_, false);
  const Bytes third = Message(CountingVoice(3), 2);
  s_.MidiIn(Join({Message(CountingVoice(1), 0), Message(CountingVoice(2), 1),
                  Bytes(third.begin(), third.begin() + 20)}));
  s_.WaitIdle();  // in the middle of the third message, nothing more arriving
  // Each voice enters the bank once its message is complete, so two are there before any key is
  // pressed.
  EXPECT_EQ(BankAt(1).count, 2);
  s_.Key(' ');
  s_.WaitIdle();
  EXPECT_EQ(BankAt(1).count, 2);
  EXPECT_FALSE(ShowsText(225, 260, "Press any key to cancel"));
  EXPECT_FALSE(KeyWaiting()) << "the key was read and put aside";
  EXPECT_FALSE(s_.Ended());
}

// Instruments send active sensing and clock during their dumps.
TEST_F(BulkDumpTest, RealTimeBytesInsideTheDumpAndACutMessageCostNoVoice) {
  ChooseFileItem(s_, FileItem::Import);
  ChooseImportFrom(s_, false);
  Bytes dump;
  for (uint8_t n = 0; n < 5; ++n) {
    Bytes m = Message(CountingVoice(n + 1), n);
    // Offset 35 goes first so that the insertion at 10 does not shift it. One byte falls among the
    // first nibbles of the voice and the other further on.
    m.insert(m.begin() + 35, 0xFE);
    m.insert(m.begin() + 10, 0xF8);
    // The cut piece and the whole message both carry number 2, so the dump must still be waiting
    // for that number after the piece fails.
    if (n == 2) dump = Join({dump, Bytes(m.begin(), m.begin() + 50)});  // sent again whole
    dump = Join({dump, m, {0xFE}});
  }
  s_.MidiIn(dump);
  s_.WaitIdle();
  ASSERT_EQ(BankAt(1).count, 5);
  for (int slot = 1; slot <= 5; ++slot)
    EXPECT_EQ(DataOf(SlotAt(1, slot).data), DataOf(CountingVoice(slot))) << "slot " << slot;
  EXPECT_FALSE(ShowsText(225, 260, "Press any key to cancel"));
}

TEST_F(BulkDumpTest, AFailedAttemptLeavesTheEditBufferAsItWas) {
  s_.Run([] { EditBuffer() = CountingVoice(7); });
  ChooseFileItem(s_, FileItem::Import);
  ChooseImportFrom(s_, false);
  Bytes badChecksum = Message(CountingVoice(1), 0);
  ++badChecksum[70];
  // This message has number 0 as well, since the dump still waits for its first voice after the
  // bad checksum. Its 30 bytes hold 12 complete voice bytes, none of which may reach the edit
  // buffer.
  const Bytes second = Message(CountingVoice(2), 0);
  s_.MidiIn(Join({badChecksum, Bytes(second.begin(), second.begin() + 30)}));
  s_.WaitIdle();  // the first failed, the second is cut off: nothing more arrives
  s_.Key(' ');
  s_.WaitIdle();
  EXPECT_EQ(BankAt(1).count, 0);
  EXPECT_EQ(DataOf(EditBuffer()), DataOf(CountingVoice(7)));
}

TEST_F(BulkDumpTest, AKeyWhileNothingArrivesEndsTheWaitAndNotTheProgram) {
  ShowBanks(s_, {{"Mine"}});
  ChooseFileItem(s_, FileItem::Import);
  ChooseImportFrom(s_, false);
  s_.WaitIdle();
  // The wait must use up this key itself and return to the main loop with the bank unchanged.
  s_.Key('x');
  s_.WaitIdle();
  EXPECT_FALSE(s_.Ended());
  EXPECT_EQ(BankAt(1).count, 1);
  EXPECT_EQ(RowsShown(1), (std::vector<std::string>{"Mine"}));
  s_.Click(317, 400);  // the main loop answers again
  EXPECT_FALSE(s_.Ended());
}

// The instrument paces its dump at MIDI's rate (360 bytes in about 115 ms):
// between its bytes the wait sleeps until the next one is due instead of
// passing again and again.
TEST(BulkDumpWait, SleepsBetweenThePacedBytesOfTheInstrumentsDump) {
  TempDir dir;
  // This test makes its own session because it needs the host that counts the passes of the wait.
  // The directory again comes first, to outlive the session.
  Session s(nullptr, &CountingHost());
  s.WaitIdle();
  ChooseFileItem(s, FileItem::Import);
  ChooseImportFrom(s, false);
  ASSERT_TRUE(ShowsText(205, 230, "Ready for Memory Bulk Dump !"));
  // Reset only once the prompt is up, so that the passes made while opening the menus do not
  // count.
  gWaitPasses = 0;
  s.StartBulkDump();
  for (int waited = 0; waited < 5000 && ShowsText(225, 260, "Press any key to cancel");
       waited += 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    s.WaitIdle();
  }
  ASSERT_EQ(BankAt(1).count, 5);
  const long bytes = 5 * 72;
  // One pass for each of the 360 bytes plus 40 to spare allows 400; a wait that kept polling
  // between bytes would go far beyond that.
  EXPECT_LE(gWaitPasses.load(), bytes + 40) << "passes of the wait while the dump came";
  // A count of 0 would meet the limit above without measuring anything.
  EXPECT_GT(gWaitPasses.load(), 0);
}

TEST_F(VoiceFileTest, CancelInTheQuestionChangesNothing) {
  ShowBanks(s_, {{"Mine"}});
  ChooseFileItem(s_, FileItem::Import);
  s_.Click(398, 268);  // Cancel
  EXPECT_EQ(BankAt(1).count, 1);
  EXPECT_EQ(RowsShown(1), (std::vector<std::string>{"Mine"}));
}

}  // namespace
