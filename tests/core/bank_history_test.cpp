#include "core/bank_history.h"

#include <gtest/gtest.h>

#include "core/voice_bank.h"

namespace {

class BankHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetBanks();
    ResetBankHistory();
  }
  // One change: a voice named text appended to bank 1, with (1, count) then
  // selected and bank 2 current.
  void Append(const char* text) {
    const BankSetView before = CurrentBankSetView();
    AppendVoice(1, VoiceData{}, text);
    SetSelection(1, BankAt(1).count);
    SetCurrentBank(2);
    ASSERT_TRUE(RecordBankStep(before));
  }
};

TEST_F(BankHistoryTest, NoChangeIsNoStep) {
  const BankSetView before = CurrentBankSetView();
  SetSelection(1, 1);
  SetCurrentBank(3);
  BankAt(2).slots[5].name.Assign("hidden");  // above the count: not shown
  EXPECT_FALSE(RecordBankStep(before));
  EXPECT_FALSE(UndoBankStep());
}

TEST_F(BankHistoryTest, UndoAndRedoBringBackTheViewOfEachSide) {
  SetCurrentBank(4);
  Append("a");
  EXPECT_TRUE(UndoBankStep());
  EXPECT_EQ(BankAt(1).count, 0);
  EXPECT_EQ(CurrentBank(), 4);
  EXPECT_FALSE(HasSelection());
  EXPECT_TRUE(RedoBankStep());
  EXPECT_EQ(BankAt(1).count, 1);
  EXPECT_EQ(CurrentBank(), 2);
  EXPECT_EQ(CurrentSelection().slot, 1);
  EXPECT_FALSE(RedoBankStep());
}

TEST_F(BankHistoryTest, TheOldestStepsFallOutOnceTheRingIsFull) {
  for (int i = 0; i < kUndoSteps + 30; ++i) {
    if (BankAt(1).count == kSlotCount) {
      const BankSetView before = CurrentBankSetView();
      EmptyBank(1);
      ASSERT_TRUE(RecordBankStep(before));
    } else {
      Append("v");
    }
  }
  int undone = 0;
  while (UndoBankStep()) ++undone;
  EXPECT_EQ(undone, kUndoSteps);
  EXPECT_GE(kUndoSteps, 100);
  int redone = 0;
  while (RedoBankStep()) ++redone;
  EXPECT_EQ(redone, kUndoSteps);
}

TEST_F(BankHistoryTest, ABankIsChangedUntilItHoldsWhatItsFileHolds) {
  EXPECT_FALSE(AnyBankChanged());
  Append("a");
  EXPECT_TRUE(BankChanged(1));
  EXPECT_FALSE(BankChanged(2));
  MarkBankClean(1);  // saved
  EXPECT_FALSE(AnyBankChanged());
  EXPECT_TRUE(UndoBankStep());
  EXPECT_TRUE(BankChanged(1)) << "undone to before what was saved";
  EXPECT_TRUE(RedoBankStep());
  EXPECT_FALSE(BankChanged(1));
  SetBankFileName(1, "OTHER.480");
  EXPECT_TRUE(BankChanged(1)) << "the file name counts";
  SetBankFileName(1, "");
  MarkBankUnsaved(1);
  EXPECT_TRUE(BankChanged(1)) << "restored unsaved work stays unsaved";
  MarkBankClean(1);
  EXPECT_FALSE(BankChanged(1));
}

// A save names the bank after a change; the undo takes back the change and
// the bank keeps the file it was saved to.
TEST_F(BankHistoryTest, ANewFileNameIsNoStepAndAnUndoKeepsIt) {
  Append("a");
  const BankSetView before = CurrentBankSetView();
  SetBankFileName(1, "NEW.480");
  BankAt(1).filePath.Assign("/banks/NEW.480");
  EXPECT_FALSE(RecordBankStep(before)) << "naming the file changes no voice";
  MarkBankClean(1);
  ASSERT_TRUE(UndoBankStep());
  EXPECT_EQ(BankAt(1).count, 0) << "the change to the voices is undone";
  EXPECT_EQ(BankAt(1).fileName.View(), "NEW.480");
  EXPECT_EQ(BankAt(1).filePath.View(), "/banks/NEW.480");
  EXPECT_TRUE(BankChanged(1)) << "it now differs from its file";
  ASSERT_TRUE(RedoBankStep());
  EXPECT_EQ(BankAt(1).fileName.View(), "NEW.480");
  EXPECT_FALSE(BankChanged(1));
  EXPECT_FALSE(UndoBankStep() && UndoBankStep()) << "one step only";
}

// An open replaces a bank's voices and its file at once: undone, the bank is
// back whole as it was; redone, it holds the opened file again, under the
// name it was last saved as.
TEST_F(BankHistoryTest, UndoingAnOpenBringsBackTheFileItReplaced) {
  SetBankFileName(2, "OLD.480");
  BankAt(2).filePath.Assign("/banks/OLD.480");
  AppendVoice(2, VoiceData{}, "old");
  ResetBankHistory();
  BankSetView before = CurrentBankSetView();
  EmptyBank(2);
  AppendVoice(2, VoiceData{}, "opened");
  SetBankFileName(2, "OPENED.480");
  BankAt(2).filePath.Assign("/banks/OPENED.480");
  ASSERT_TRUE(RecordBankStep(before));
  before = CurrentBankSetView();
  SetBankFileName(2, "SAVED.480");
  BankAt(2).filePath.Assign("/banks/SAVED.480");
  EXPECT_FALSE(RecordBankStep(before));
  ASSERT_TRUE(UndoBankStep());
  EXPECT_EQ(SlotAt(2, 1).name.View(), "old");
  EXPECT_EQ(BankAt(2).fileName.View(), "OLD.480");
  EXPECT_EQ(BankAt(2).filePath.View(), "/banks/OLD.480");
  EXPECT_FALSE(BankChanged(2)) << "back to what it started with";
  ASSERT_TRUE(RedoBankStep());
  EXPECT_EQ(SlotAt(2, 1).name.View(), "opened");
  EXPECT_EQ(BankAt(2).fileName.View(), "SAVED.480");
  EXPECT_EQ(BankAt(2).filePath.View(), "/banks/SAVED.480");
}

}  // namespace
