/*
 * Opens, saves and names bank files the way a user does, by menu, selector and message box, and
 * compares the bank in memory, the text on screen and the bytes on disk. The steps come from the
 * file driver; banks are prepared with ShowBanks or changed directly inside Session::Run. A
 * message or question stays up until a test presses its button, so that has to happen before the
 * next menu action. File names are relative to the fixture's temporary directory. A record takes
 * 48 bytes, of which the name has 16.
 */
#include "files/bank_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/voice_bank.h"
#include "driver/banks.h"
#include "driver/disk_faults.h"
#include "driver/temp_dir.h"
#include "files/file_driver.h"

namespace fs = std::filesystem;

namespace {

// Numbers from 1 so that record i lands in slot i with the name "Voice i" and the data of
// TestVoice(i), which the tests can then predict from the slot alone.
Bytes Records(int count) {
  Bytes bytes;
  for (int i = 1; i <= count; ++i) {
    const Bytes r = BankRecord("Voice " + std::to_string(i), TestVoice(i));
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  return bytes;
}

class BankFileTest : public testing::Test {
 protected:
  // Declared before the session so that it is created first and removed last: the session runs
  // with this directory as the current one.
  TempDir dir_;
  Session s_;
};

struct OpenCase {
  int bytes;
  int voices;
};

TEST_F(BankFileTest, OpenTakesEveryWholeRecordAndDropsAShortLastOne) {
  // The sizes sit around record limits: 47 is one byte short of a voice, 50 is one voice and two
  // stray bytes, and 16 * 48 fills the bank exactly.
  const OpenCase cases[] = {{0, 0}, {47, 0}, {50, 1}, {3 * 48, 3}, {16 * 48, 16}};
  s_.WaitIdle();
  for (const OpenCase& c : cases) {
    // Makes at least four records more than needed, so the resize only ever cuts: for 50 bytes, 5
    // records of 240 bytes are cut down to 50.
    Bytes bytes = Records(4 + c.bytes / 48);
    bytes.resize(static_cast<size_t>(c.bytes));
    const std::string name = "b" + std::to_string(c.bytes) + ".480";
    WriteFileBytes(name, bytes);
    // Two old voices are put in first, so a file without a whole record has to empty the bank and
    // not merely leave it alone.
    ShowBanks(s_, {{"Old 1", "Old 2"}});
    RunWithName(s_, FileItem::Open, name);
    EXPECT_FALSE(SelectorOpen());
    EXPECT_EQ(BankAt(1).count, c.voices) << name;
    EXPECT_EQ(BankAt(1).fileName.View(), name);
    EXPECT_EQ(HeaderShown(1), name);
    EXPECT_EQ(RowsShown(1).size(), static_cast<size_t>(c.voices)) << name;
    for (int slot = 1; slot <= c.voices; ++slot) {
      EXPECT_EQ(SlotAt(1, slot).name.View(), "Voice " + std::to_string(slot));
      EXPECT_EQ(DataOf(SlotAt(1, slot).data), DataOf(TestVoice(slot)));
    }
  }
}

TEST_F(BankFileTest, OpenOfMoreThanSixteenRecordsLoadsSixteenAndSaysSo) {
  WriteFileBytes("big.480", Records(20));
  RunWithName(s_, FileItem::Open, "big.480");
  EXPECT_TRUE(ShowsMessage("Only 16 voices were loaded !"));
  EXPECT_EQ(RowsShown(1).size(), 16u) << "the bank is drawn before the message";
  EXPECT_EQ(HeaderShown(1), "big.480");
  EXPECT_EQ(BankAt(1).count, 16);
  EXPECT_EQ(SlotAt(1, 16).name.View(), "Voice 16");
  PressOk(s_);
  EXPECT_EQ(RowsShown(1).size(), 16u);
  EXPECT_EQ(BankAt(2).count, 0) << "nothing beyond the bank is touched";
}

TEST_F(BankFileTest, OpenIsSafeOnAnyInput) {
  // 10 MiB hold over 218,000 records of 48 bytes, of which the bank takes 16.
  WriteFileBytes("huge.480", Bytes(10 << 20, 0x41));  // 10 MiB
  RunWithName(s_, FileItem::Open, "huge.480");
  EXPECT_TRUE(ShowsMessage("Only 16 voices were loaded !"));
  PressOk(s_);
  EXPECT_EQ(BankAt(1).count, 16);
  std::filesystem::create_directory("folder.480");
  MakeUnopenableEntry("pipe.480");
  for (const char* name : {"folder.480", "pipe.480"}) {
    RunWithName(s_, FileItem::Open, name);
    EXPECT_TRUE(ShowsMessage(std::string("Cannot open ") + name + " !")) << name;
    PressOk(s_);
  }
  // The failed opens must leave the sixteen voices of the previous file in place.
  EXPECT_EQ(BankAt(1).count, 16);
  ReleaseUnopenableEntries();
}

TEST_F(BankFileTest, ZeroBytesAreLeftOutOfANameWhereverTheyStand) {
  const Bytes name = {0x41, 0x42, 0x00, 0x43, 0x44};
  Bytes record(48, 0x00);  // filled in place: GCC 12 warns falsely on a resize of the short one
  // The zero between B and C and the eleven after D are dropped, so the name is "ABCD"; reading up
  // to the first zero would give "AB".
  std::copy(name.begin(), name.end(), record.begin());
  WriteFileBytes("gaps.480", record);
  RunWithName(s_, FileItem::Open, "gaps.480");
  ASSERT_EQ(BankAt(1).count, 1);
  EXPECT_EQ(SlotAt(1, 1).name.View(), "ABCD");
}

TEST_F(BankFileTest, OpenOfAMissingFileSaysSoAndChangesNothing) {
  ShowBanks(s_, {{"Keep me"}});
  RunWithName(s_, FileItem::Open, "none.480");
  EXPECT_TRUE(ShowsMessage("Cannot open none.480 !"));
  PressOk(s_);
  EXPECT_EQ(BankAt(1).count, 1);
  EXPECT_EQ(BankAt(1).fileName.View(), "");
}

TEST_F(BankFileTest, OpenLeavesTheSelectionAlone) {
  WriteFileBytes("one.480", Records(1));
  ShowBanks(s_, {{"A", "B", "C"}});
  // Row 3 has its text at 16 * 3 + 41 = 89, so a click at 92 falls on it.
  s_.Click(60, 16 * 3 + 44);  // select voice 3 of bank 1
  ASSERT_EQ(CurrentSelection().slot, 3);
  RunWithName(s_, FileItem::Open, "one.480");
  EXPECT_EQ(CurrentSelection().bank, 1);
  // The new bank has a single voice, yet the selection stays on slot 3, which is now empty.
  EXPECT_EQ(CurrentSelection().slot, 3);
}

TEST_F(BankFileTest, SaveWritesTheRecordsAndOpenGivesThemBack) {
  // Covers both ends of the name field: one name fills its 16 bytes with no room for a terminator,
  // another is empty and still makes a full record.
  ShowBanks(s_, {{"Sixteen chars !!", "Bass", ""}});
  RunWithName(s_, FileItem::Save, "round.480");
  Bytes expected = BankRecord("Sixteen chars !!", TestVoice(1));
  for (const Bytes& r : {BankRecord("Bass", TestVoice(2)), BankRecord("", TestVoice(3))})
    expected.insert(expected.end(), r.begin(), r.end());
  EXPECT_EQ(ReadFileBytes("round.480"), expected);
  EXPECT_EQ(BankAt(1).fileName.View(), "round.480");
  EXPECT_EQ(HeaderShown(1), "round.480");

  // Banks stand 162 pixels apart, so adding 162 to a point in bank 1's header gives the same point
  // in bank 2's.
  s_.Click(162 + 75, 40);  // bank 2 becomes current
  RunWithName(s_, FileItem::Open, "round.480");
  ASSERT_EQ(BankAt(2).count, 3);
  for (int slot = 1; slot <= 3; ++slot) {
    EXPECT_EQ(SlotAt(2, slot).name.View(), SlotAt(1, slot).name.View());
    EXPECT_EQ(DataOf(SlotAt(2, slot).data), DataOf(SlotAt(1, slot).data));
  }
}

TEST_F(BankFileTest, SavingAnEmptyBankCreatesAnEmptyFile) {
  RunWithName(s_, FileItem::Save, "empty.480");
  EXPECT_TRUE(PathExists("empty.480"));
  EXPECT_TRUE(ReadFileBytes("empty.480").empty());
}

TEST_F(BankFileTest, SaveProposesTheBanksFileOrTheMask) {
  ChooseFileItem(s_, FileItem::Save);
  EXPECT_EQ(NameFieldShown(), "*.480");
  CancelSelector(s_);
  s_.Run([] {
    SetBankFileName(1, "mine.480");
    // The path is kept apart from the name in the header, so the test sets both.
    BankAt(1).filePath.Assign("mine.480");
  });
  ChooseFileItem(s_, FileItem::Save);
  EXPECT_EQ(NameFieldShown(), "mine.480");
  CancelSelector(s_);
}

TEST_F(BankFileTest, SaveAsksBeforeOverwritingAndCancelKeepsTheFile) {
  WriteFileBytes("old.480", {1, 2, 3});
  ShowBanks(s_, {{"New"}});
  RunWithName(s_, FileItem::Save, "old.480");
  EXPECT_TRUE(ShowsMessage("Overwrite old old.480 ?"));
  ConfirmCancel(s_);
  // After Cancel neither the file nor the bank's name may have changed; the second attempt then
  // goes through with the same bank.
  EXPECT_EQ(ReadFileBytes("old.480"), (Bytes{1, 2, 3}));
  EXPECT_EQ(BankAt(1).fileName.View(), "");
  EXPECT_EQ(RowsShown(1), (std::vector<std::string>{"New"}));

  RunWithName(s_, FileItem::Save, "old.480");
  ConfirmOk(s_);
  EXPECT_EQ(ReadFileBytes("old.480"), BankRecord("New", TestVoice(1)));
  EXPECT_EQ(BankAt(1).fileName.View(), "old.480");
}

TEST_F(BankFileTest, ASaveThatFailsWhileWritingLeavesTheOldFileAndTheName) {
  if (const std::string why = WhyNoFullDisk(); !why.empty()) GTEST_SKIP() << why;
  const Bytes old = Records(5);
  WriteFileBytes("old.480", old);
  // Twelve voices need 12 * 48 = 576 bytes, well over the 100 the disk will take, so the write
  // fails partway.
  ShowBanks(s_, {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}});
  s_.Run([] {
    SetBankFileName(1, "before.480");
    BankAt(1).filePath.Assign("before.480");
  });
  RunWithName(s_, FileItem::Save, "old.480");
  ASSERT_TRUE(ShowsMessage("Overwrite old old.480 ?"));
  {
    // The block limits the full disk to the save itself, so it has ended before the checks read
    // the directory.
    const FullDisk full(100);  // the disk fills after 100 bytes
    ConfirmOk(s_);
  }
  EXPECT_TRUE(ShowsMessage("Error writing old.480:", kFullDiskReason)) << "and why";
  PressOk(s_);
  EXPECT_EQ(ReadFileBytes("old.480"), old);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"old.480"})) << "no partial file";
  EXPECT_EQ(BankAt(1).fileName.View(), "before.480");
  EXPECT_EQ(HeaderShown(1), "before.480*") << "still unsaved";
}

TEST_F(BankFileTest, AFileThatCannotBeCreatedIsReported) {
  ShowBanks(s_, {{"One"}});
  RunWithName(s_, FileItem::Save, "nodir/x.480");
  EXPECT_TRUE(ShowsMessage("Error creating nodir/x.480:", "No such file or directory !"));
  PressOk(s_);
  EXPECT_EQ(BankAt(1).fileName.View(), "");
  EXPECT_EQ(RowsShown(1), (std::vector<std::string>{"One"}));
}

TEST_F(BankFileTest, ALongNameIsUsedWholeAndTheHeaderKeepsTwelve) {
  const std::string name = "a long bank name.480";
  WriteFileBytes(name, Records(2));
  RunWithName(s_, FileItem::Open, name);
  EXPECT_EQ(BankAt(1).count, 2);
  // Twelve characters include the blank after "bank". The path keeps the whole name, and it is
  // what Save goes by.
  EXPECT_EQ(BankAt(1).fileName.View(), "a long bank ");
  EXPECT_EQ(BankAt(1).filePath.View(), dir_.path() + "/" + name);
  ChooseFileItem(s_, FileItem::Save);
  EXPECT_EQ(NameFieldShown(), name) << "Save proposes the file it came from";
  AcceptSelector(s_);
  ConfirmOk(s_);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{name}));
  EXPECT_EQ(ReadFileBytes(name), Records(2));
}

TEST_F(BankFileTest, NameEditsTheHeaderAndSaveProposesTheNewName) {
  s_.Click(2 * 162 + 75, 40);  // bank 3
  ChooseFileItem(s_, FileItem::Name);
  s_.Type("MYBANK.480");
  s_.Enter();
  s_.WaitIdle();
  EXPECT_EQ(BankAt(3).fileName.View(), "MYBANK.480");
  EXPECT_EQ(HeaderShown(3), "MYBANK.480*") << "named, not yet saved";
  ChooseFileItem(s_, FileItem::Save);
  EXPECT_EQ(NameFieldShown(), "MYBANK.480");
  CancelSelector(s_);
  EXPECT_FALSE(PathExists("MYBANK.480")) << "Name writes no file";

  ChooseFileItem(s_, FileItem::Name);
  // Key 27 is Escape, which empties the name field; Enter then confirms an empty name and Save
  // falls back to the mask.
  s_.Key(27);  // emptied
  s_.Enter();
  s_.WaitIdle();
  EXPECT_EQ(BankAt(3).fileName.View(), "");
  ChooseFileItem(s_, FileItem::Save);
  EXPECT_EQ(NameFieldShown(), "*.480");
  CancelSelector(s_);
}

TEST_F(BankFileTest, NameConfirmedUnchangedKeepsTheWholeName) {
  const std::string name = "a long bank name.480";
  WriteFileBytes(name, Records(1));
  RunWithName(s_, FileItem::Open, name);
  ChooseFileItem(s_, FileItem::Name);
  // The header's name was cut to twelve characters, so confirming it untouched must not replace
  // the path with the cut name.
  s_.Enter();
  s_.WaitIdle();
  EXPECT_EQ(BankAt(1).filePath.View(), dir_.path() + "/" + name);
}

// A bank remembers where its file is: browsing elsewhere, even in a selector
// that was cancelled, does not change which file Save and Name mean.
TEST_F(BankFileTest, SaveAfterBrowsingWritesTheBanksOwnFile) {
  fs::create_directory("sub");
  WriteFileBytes("A.480", Records(1));
  WriteFileBytes("sub/A.480", Records(3));
  RunWithName(s_, FileItem::Open, "A.480");
  // Makes the bank differ from its file, so the bytes on disk show later which of the two A.480
  // files was written.
  s_.Run([] { RenameVoice(1, 1, "Changed"); });
  ChooseFileItem(s_, FileItem::Open);
  PickDirRow(s_, 2);  // [sub]
  // The same name exists in both directories, so a save that used the directory last browsed would
  // hit the wrong file without any visible sign.
  ASSERT_EQ(FileRowsShown()[0], "A.480");
  CancelSelector(s_);
  EXPECT_EQ(fs::current_path(), fs::path(dir_.path()));

  s_.Click(162 + 75, 40);  // bank 2 takes sub/A.480, so the selector is left in sub
  ChooseFileItem(s_, FileItem::Open);
  PickDirRow(s_, 2);
  PickFileRow(s_, 1);
  AcceptSelector(s_);
  ASSERT_EQ(BankAt(2).count, 3);
  s_.Click(75, 40);  // bank 1 again

  ChooseFileItem(s_, FileItem::Save);
  EXPECT_EQ(NameFieldShown(), "A.480");
  EXPECT_EQ(DirRowsShown()[1], "[sub]") << "the selector lists the bank's own directory";
  AcceptSelector(s_);
  ASSERT_TRUE(ShowsMessage("Overwrite old A.480 ?"));
  ConfirmOk(s_);
  EXPECT_EQ(ReadFileBytes("A.480"), BankRecord("Changed", TestVoice(1)));
  EXPECT_EQ(ReadFileBytes("sub/A.480"), Records(3));

  // Renaming replaces the last part of the path only: B.480 must appear beside A.480, not in sub
  // where the selector was last used.
  ChooseFileItem(s_, FileItem::Name);  // a new name, in the same directory
  s_.Key(27);
  s_.Type("B.480");
  s_.Enter();
  s_.WaitIdle();
  ChooseFileItem(s_, FileItem::Save);
  EXPECT_EQ(NameFieldShown(), "B.480");
  AcceptSelector(s_);
  EXPECT_EQ(ReadFileBytes("B.480"), BankRecord("Changed", TestVoice(1)));
  EXPECT_FALSE(PathExists("sub/B.480"));
}

// Of two names that read alike on screen, Save writes the one the bank came from.
TEST_F(BankFileTest, SaveWritesTheFileOpenedWhereAnotherReadsTheSame) {
  // The UTF-8 names of the euro and trade mark signs, both shown as "?.480". In byte order E2 82
  // comes before E2 84, so the trade mark file is in row 2, which the count of 2 voices confirms.
  const std::string euro = "\xE2\x82\xAC.480", trade = "\xE2\x84\xA2.480";
  const Bytes euroBank = BankRecord("Euro", TestVoice(5));
  WriteFileBytes(euro, euroBank);
  WriteFileBytes(trade, Records(2));
  ChooseFileItem(s_, FileItem::Open);
  PickFileRow(s_, 2);
  AcceptSelector(s_);
  ASSERT_EQ(BankAt(1).count, 2);
  // Leaves just "Voice 1", so the saved file must equal Records(1) and differs from what either
  // file held before.
  s_.Run([] { RemoveVoice(1, 2); });
  ChooseFileItem(s_, FileItem::Save);
  EXPECT_EQ(NameFieldShown(), "?.480");
  AcceptSelector(s_);
  ConfirmOk(s_);
  EXPECT_EQ(ReadFileBytes(trade), Records(1));
  EXPECT_EQ(ReadFileBytes(euro), euroBank);
  EXPECT_EQ(DirectoryNames().size(), 2u);
}

}  // namespace
