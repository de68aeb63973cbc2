#include "files/voice_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/temp_dir.h"
#include "files/file_driver.h"
#include "instrument/virtual_instrument.h"
#include "platform/keyboard.h"

namespace {

VoiceData Counting(int start) {
  VoiceData v;
  for (int k = 1; k <= kVoiceBytes; ++k) VoiceByte(v, k) = static_cast<uint8_t>(start + k - 1);
  return v;
}

// The message as the synthesizer's format defines it, built here by hand.
Bytes Message(const VoiceData& v, uint8_t number) {
  Bytes m = {0xF0,
             0x43,
             0x76,
             0x00,
             static_cast<uint8_t>(number >> 4),
             static_cast<uint8_t>(number & 0x0F)};
  for (int k = 1; k <= kVoiceBytes; ++k) {
    m.push_back(VoiceByte(v, k) >> 4);
    m.push_back(VoiceByte(v, k) & 0x0F);
  }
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
  TempDir dir_;
  Session s_;
};

TEST_F(VoiceFileTest, ExportWritesTheSeventyTwoBytesOfTheEditBuffer) {
  s_.Run([] { EditBuffer() = Counting(1); });
  RunWithName(s_, FileItem::Export, "one.syx");
  const Bytes file = ReadFileBytes("one.syx");
  ASSERT_EQ(file.size(), 72u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), (Bytes{0xF0, 0x43, 0x76, 0x00, 0x00, 0x01}));
  EXPECT_EQ(file[6], 0x00);  // byte 1 = 0x01: high nibble, low nibble
  EXPECT_EQ(file[7], 0x01);
  EXPECT_EQ(file[68], 0x02);  // byte 32 = 0x20
  EXPECT_EQ(file[69], 0x00);
  EXPECT_EQ(file[71], 0xF7);
  EXPECT_EQ(file, Message(Counting(1), 1));

  RunWithName(s_, FileItem::Export, "two.syx");
  EXPECT_EQ(ReadFileBytes("two.syx"), file) << "the same voice gives the same file";
}

TEST_F(VoiceFileTest, ExportAsksBeforeOverwriting) {
  WriteFileBytes("old.syx", {1, 2});
  s_.Run([] { EditBuffer() = Counting(5); });
  RunWithName(s_, FileItem::Export, "OLD.SYX");  // the name on disk differs in case
  EXPECT_TRUE(ShowsMessage("Overwrite old OLD.SYX ?"));
  ConfirmCancel(s_);
  EXPECT_EQ(ReadFileBytes("old.syx"), (Bytes{1, 2}));
  RunWithName(s_, FileItem::Export, "OLD.SYX");
  ConfirmOk(s_);
  EXPECT_EQ(ReadFileBytes("old.syx"), Message(Counting(5), 1));
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"old.syx"}));
}

TEST_F(VoiceFileTest, AnExportThatFailsWhileWritingLeavesTheOldFile) {
  WriteFileBytes("old.syx", Bytes(100, 0x33));
  RunWithName(s_, FileItem::Export, "old.syx");
  ASSERT_TRUE(ShowsMessage("Overwrite old old.syx ?"));
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limit = saved;
  limit.rlim_cur = 50;  // the disk fills after 50 of the 72 bytes
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  ConfirmOk(s_);
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_TRUE(ShowsMessage("Error writing old.syx !"));
  PressOk(s_);
  EXPECT_EQ(ReadFileBytes("old.syx"), Bytes(100, 0x33));
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"old.syx"}));
}

TEST_F(VoiceFileTest, ExportToAPlaceWhereNoFileCanBeSaysSo) {
  RunWithName(s_, FileItem::Export, "nodir/v.syx");
  EXPECT_TRUE(ShowsMessage("Error creating nodir/v.syx !"));
  PressOk(s_);
}

struct ImportCase {
  int voicesBefore;
  int voicesAfter;
  const char* message;  // "": none
};

TEST_F(VoiceFileTest, ImportTakesEveryValidMessageAmongOtherBytes) {
  // A 0xF0 right before a message would take its place (F0 F0 43 is no message).
  const Bytes garbage = {0x00, 0xF0, 0x43, 0x12, 0xF7, 0xF0, 0x41};
  WriteFileBytes("three.syx", Join({garbage, Message(Counting(10), 1), garbage,
                                    Message(Counting(20), 3), Message(Counting(30), 0), garbage}));
  // A bank that fills takes what fits and says how many that was.
  const ImportCase cases[] = {{0, 3, ""},
                              {13, 16, ""},
                              {14, 16, "Only 2 voices were imported !"},
                              {15, 16, "Only 1 voices were imported !"},
                              {16, 16, "Only 0 voices were imported !"}};
  for (const ImportCase& c : cases) {
    std::vector<std::string> names(static_cast<size_t>(c.voicesBefore), "Mine");
    ShowBanks(s_, {names});
    ChooseFileItem(s_, FileItem::Import);
    EXPECT_TRUE(ShowsMessage("Import from ?"));
    ChooseImportFrom(s_, true);
    EXPECT_EQ(NameFieldShown(), "*.*");
    TypeName(s_, "three.syx");
    AcceptSelector(s_);
    ASSERT_EQ(BankAt(1).count, c.voicesAfter) << "from " << c.voicesBefore;
    const VoiceData sent[] = {Counting(10), Counting(20), Counting(30)};
    for (int slot = c.voicesBefore + 1; slot <= c.voicesAfter; ++slot) {
      EXPECT_EQ(SlotAt(1, slot).name.View(), "Inported Sound !");
      EXPECT_EQ(DataOf(SlotAt(1, slot).data), DataOf(sent[slot - c.voicesBefore - 1]));
    }
    EXPECT_EQ(RowsShown(1).size(), static_cast<size_t>(c.voicesAfter))
        << "the bank is drawn before the message";
    EXPECT_EQ(DataOf(EditBuffer()), DataOf(Counting(30))) << "the last message read";
    if (*c.message != '\0') {
      EXPECT_TRUE(ShowsMessage(c.message)) << "from " << c.voicesBefore;
      PressOk(s_);
    }
    EXPECT_FALSE(ShowsMessage("Only 3 voices were imported !"));
  }
}

TEST_F(VoiceFileTest, AnImportThatFindsNoVoiceSaysSo) {
  Bytes cut = Message(Counting(1), 1);
  cut.resize(40);
  struct Case {
    const char* name;
    Bytes file;
  };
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
  EXPECT_FALSE(ShowsMessage("Cannot open  !"));
  EXPECT_EQ(BankAt(1).count, 0);
}

TEST_F(VoiceFileTest, ImportStopsAtAByte26WhereTheEndIsTested) {
  WriteFileBytes("cut.syx", Join({Message(Counting(1), 1), {0x1A}, Message(Counting(2), 1)}));
  ShowBanks(s_, {{}});
  s_.Run([] { ImportVoicesFromFile("cut.syx"); });
  EXPECT_EQ(BankAt(1).count, 1);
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
    EXPECT_EQ(DataOf(SlotAt(1, slot).data), DataOf(VirtualInstrumentMemory(slot - 1)));
  }
  EXPECT_EQ(RowsShown(1).size(), 5u);
  EXPECT_FALSE(ShowsText(225, 260, "Press any key to cancel"));
}

TEST_F(BulkDumpTest, ADumpSkipsWhatIsNotItsNextMessage) {
  ChooseFileItem(s_, FileItem::Import);
  ChooseImportFrom(s_, false);
  EXPECT_TRUE(ShowsText(205, 230, "Ready for Memory Bulk Dump !"));
  EXPECT_TRUE(ShowsText(225, 260, "Press any key to cancel"));
  // A foreign message and one for a later voice come first: both are passed over.
  Bytes foreign = Message(Counting(9), 0);
  foreign[1] = 0x41;
  s_.MidiIn(
      Join({foreign, Message(Counting(9), 3), Message(Counting(1), 0), Message(Counting(2), 1),
            Message(Counting(3), 2), Message(Counting(4), 3), Message(Counting(5), 4)}));
  s_.WaitIdle();
  ASSERT_EQ(BankAt(1).count, 5);
  for (int slot = 1; slot <= 5; ++slot) {
    EXPECT_EQ(SlotAt(1, slot).name.View(), "Recieved Sound !");
    EXPECT_EQ(DataOf(SlotAt(1, slot).data), DataOf(Counting(slot)));
  }
  EXPECT_FALSE(ShowsText(225, 260, "Press any key to cancel"));
  EXPECT_EQ(RowsShown(1).size(), 5u);
}

TEST_F(BulkDumpTest, AKeyDuringTheDumpKeepsTheVoicesReceivedSoFar) {
  ChooseFileItem(s_, FileItem::Import);
  ChooseImportFrom(s_, false);
  const Bytes third = Message(Counting(3), 2);
  s_.MidiIn(Join({Message(Counting(1), 0), Message(Counting(2), 1),
                  Bytes(third.begin(), third.begin() + 20)}));
  s_.WaitIdle();  // in the middle of the third message, nothing more arriving
  EXPECT_EQ(BankAt(1).count, 2);
  s_.Key(' ');
  s_.WaitIdle();
  EXPECT_EQ(BankAt(1).count, 2);
  EXPECT_FALSE(ShowsText(225, 260, "Press any key to cancel"));
  EXPECT_FALSE(KeyWaiting()) << "the key was read and put aside";
  EXPECT_FALSE(s_.Ended());
}

TEST_F(BulkDumpTest, AKeyWhileNothingArrivesEndsTheWaitAndNotTheProgram) {
  ShowBanks(s_, {{"Mine"}});
  ChooseFileItem(s_, FileItem::Import);
  ChooseImportFrom(s_, false);
  s_.WaitIdle();
  s_.Key('x');
  s_.WaitIdle();
  EXPECT_FALSE(s_.Ended());
  EXPECT_EQ(BankAt(1).count, 1);
  EXPECT_EQ(RowsShown(1), (std::vector<std::string>{"Mine"}));
  s_.Click(317, 400);  // the main loop answers again
  EXPECT_FALSE(s_.Ended());
}

TEST_F(VoiceFileTest, CancelInTheQuestionChangesNothing) {
  ShowBanks(s_, {{"Mine"}});
  ChooseFileItem(s_, FileItem::Import);
  s_.Click(398, 268);  // Cancel
  EXPECT_EQ(BankAt(1).count, 1);
  EXPECT_EQ(RowsShown(1), (std::vector<std::string>{"Mine"}));
}

}  // namespace
