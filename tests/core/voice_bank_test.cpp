/*
 * Exercises the operations on the program's four global banks: finding a voice by its ordinal,
 * removing, appending, renaming, resetting, and telling a visible selection from a hidden one. The
 * fixture empties the banks before each test, since they are shared state that an earlier test may
 * have filled. Bank and slot arguments count from 1, while the arrays inside a BankSet copy are
 * indexed from 0.
 */
#include "core/voice_bank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/voices.h"

namespace {

// Gives each slot its own byte and name, so a moved voice can be recognised: FillBank(3, 4, 60)
// yields V61 to V64 with matching data. The largest sum must fit in a uint8_t, or data and name
// would disagree.
void FillBank(int bank, int count, uint8_t base) {
  BankAt(bank).count = static_cast<uint8_t>(count);
  for (int s = 1; s <= count; ++s) {
    SlotAt(bank, s).data = FilledVoice(static_cast<uint8_t>(base + s));
    SlotAt(bank, s).name.Assign("V" + std::to_string(base + s));
  }
}

class VoiceBankTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetBanks(); }
};

// With counts {3, 0, 16, 1}, ordinal 20 passes over 3 + 0 + 16 = 19 voices and lands on bank 4,
// slot 1.
struct LocateCase {
  int counts[4];
  int ordinal;
  int bank, slot;
};

TEST_F(VoiceBankTest, LocateVoiceWalksOverEmptyBanks) {
  const LocateCase cases[] = {
      {{0, 0, 5, 0}, 1, 3, 1}, {{0, 0, 5, 0}, 5, 3, 5},  {{3, 2, 0, 0}, 3, 1, 3},
      {{3, 2, 0, 0}, 4, 2, 1}, {{3, 0, 16, 1}, 4, 3, 1}, {{3, 0, 16, 1}, 20, 4, 1},
  };
  for (const LocateCase& c : cases) {
    for (int b = 1; b <= 4; ++b) BankAt(b).count = static_cast<uint8_t>(c.counts[b - 1]);
    const Selection where = LocateVoice(c.ordinal);
    EXPECT_EQ(where.bank, c.bank) << "ordinal " << c.ordinal;
    EXPECT_EQ(where.slot, c.slot) << "ordinal " << c.ordinal;
  }
}

TEST_F(VoiceBankTest, RemoveVoiceClosesTheGapAndLeavesOtherBanks) {
  for (int bank = 1; bank <= 4; ++bank) {
    ResetBanks();
    for (int b = 1; b <= 4; ++b) FillBank(b, 4, static_cast<uint8_t>(b * 20));
    // A copy by value, so it still holds the old contents after RemoveVoice changes the live
    // banks.
    const BankSet before = AllBanks();
    RemoveVoice(bank, 2);
    EXPECT_EQ(BankAt(bank).count, 3);
    // The old slots expected in places 1 to 3 once slot 2 is gone; comparing whole slots shows
    // that name and data moved together.
    const int kept[] = {1, 3, 4};
    for (int s = 1; s <= 3; ++s) {
      EXPECT_EQ(0, std::memcmp(&SlotAt(bank, s), &before.banks[bank - 1].slots[kept[s - 1] - 1],
                               sizeof(VoiceSlot)));
    }
    for (int b = 1; b <= 4; ++b) {
      if (b == bank) continue;
      EXPECT_EQ(0, std::memcmp(&BankAt(b), &before.banks[b - 1], sizeof(Bank))) << b;
    }
  }
}

TEST_F(VoiceBankTest, RemovingFromAFullBankKeepsSlot16HiddenUntilAppendOverwritesIt) {
  FillBank(1, 16, 0);
  RemoveVoice(1, 16);
  EXPECT_EQ(BankAt(1).count, 15);
  EXPECT_EQ(SlotAt(1, 16).name.View(), "V16");
  EXPECT_TRUE(AppendVoice(1, FilledVoice(0xAA), "New"));
  EXPECT_EQ(SlotAt(1, 16).name.View(), "New");
  EXPECT_EQ(VoiceByte(SlotAt(1, 16).data, 32), 0xAA);
  EXPECT_FALSE(AppendVoice(1, FilledVoice(0xBB), "Another"));
  EXPECT_EQ(BankAt(1).count, 16);
}

TEST_F(VoiceBankTest, RemovingTheOnlyVoiceLeavesZeroAndNeverGoesBelow) {
  FillBank(2, 1, 0);
  RemoveVoice(2, 1);
  EXPECT_EQ(BankAt(2).count, 0);
  // The count is a uint8_t, so a plain decrement from 0 would wrap to 255.
  RemoveVoice(2, 1);
  EXPECT_EQ(BankAt(2).count, 0);
}

TEST_F(VoiceBankTest, NamesAreCutTo16AndFileNamesTo12) {
  FillBank(1, 1, 0);
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  RenameVoice(1, 1, twenty);
  EXPECT_EQ(SlotAt(1, 1).name.View(), "ABCDEFGHIJKLMNOP");
  StoreVoice(1, 1, FilledVoice(1), twenty);
  EXPECT_EQ(SlotAt(1, 1).name.View(), "ABCDEFGHIJKLMNOP");
  AppendVoice(1, FilledVoice(2), twenty);
  EXPECT_EQ(SlotAt(1, 2).name.View(), "ABCDEFGHIJKLMNOP");
  // Thirteen characters go in, so the last one, the 1, is dropped.
  SetBankFileName(3, "ABCDEFGH.4801");
  EXPECT_EQ(BankAt(3).fileName.View(), "ABCDEFGH.480");
}

TEST_F(VoiceBankTest, ResetBankSetEmptiesBanksButNotSlotsOrEditBuffer) {
  FillBank(1, 3, 0);
  SetBankFileName(1, "A.480");
  SetCurrentBank(3);
  SetSelection(1, 2);
  EditBuffer() = FilledVoice(7);
  ResetBankSet();
  for (int b = 1; b <= 4; ++b) {
    EXPECT_EQ(BankAt(b).count, 0);
    EXPECT_EQ(BankAt(b).fileName.length, 0);
  }
  EXPECT_EQ(CurrentBank(), 1);
  EXPECT_FALSE(HasSelection());
  EXPECT_EQ(SlotAt(1, 2).name.View(), "V2");
  EXPECT_EQ(VoiceByte(EditBuffer(), 1), 7);
}

TEST_F(VoiceBankTest, AHiddenSelectionIsNotVisible) {
  FillBank(2, 5, 0);
  SetSelection(2, 5);
  EXPECT_TRUE(HasVisibleSelection());
  // Lowering the count leaves the selection at slot 5, now beyond the 3 voices in use: still
  // selected, but not visible.
  BankAt(2).count = 3;
  EXPECT_TRUE(HasSelection());
  EXPECT_FALSE(HasVisibleSelection());
}

}  // namespace
