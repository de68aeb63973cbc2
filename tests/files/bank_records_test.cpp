/*
 * Checks how ParseBankRecords splits raw bytes into 48-byte records, each a 16-byte name followed
 * by 32 voice bytes. The count stops at 17, one more than a bank holds, which tells an overfull
 * file from a full one.
 */
#include "files/bank_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records whose name bytes are 'A' + record and whose voice byte k is k + record.
std::vector<uint8_t> Records(size_t bytes) {
  // Byte 49 is in record 1 at offset 1, inside the name, and becomes 'B'. Byte 64 is the same
  // record's first voice byte: 16 - 16 + 1 + 1 = 2.
  std::vector<uint8_t> out(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    const auto record = static_cast<uint8_t>(i / kBankRecordBytes);
    const size_t at = i % kBankRecordBytes;
    out[i] = at < kVoiceNameMax ? static_cast<uint8_t>('A' + record)
                                : static_cast<uint8_t>(at - kVoiceNameMax + 1 + record);
  }
  return out;
}

TEST(BankRecordsTest, CountsWholeRecordsUpToSeventeen) {
  const struct {
    size_t bytes;
    int records;
  } cases[] = {{0, 0},        {47, 0},           {48, 1},       {95, 1},
               {16 * 48, 16}, {17 * 48 - 1, 16}, {17 * 48, 17}, {20 * 48 + 5, 17}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = Records(c.bytes);
    BankRecords records;
    ParseBankRecords(bytes.data(), bytes.size(), records);
    EXPECT_EQ(records.count, c.records) << c.bytes << " bytes";
  }
}

TEST(BankRecordsTest, NamesLoseTheirZeroBytesAndVoicesTakeTheNext32Bytes) {
  std::vector<uint8_t> bytes = Records(2 * kBankRecordBytes);
  // Zero bytes stand before, inside and after the letters, and must vanish in each place.
  const uint8_t name[kVoiceNameMax] = {0, 'B', 'r', 0, 'a', 's', 's', 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::copy(name, name + kVoiceNameMax, bytes.begin() + kBankRecordBytes);
  BankRecords records;
  ParseBankRecords(bytes.data(), bytes.size(), records);
  ASSERT_EQ(records.count, 2);
  EXPECT_EQ(records.slots[0].name.View(), std::string(16, 'A'));
  EXPECT_EQ(records.slots[1].name.View(), "Brass");
  for (int k = 1; k <= kVoiceBytes; ++k) {
    EXPECT_EQ(VoiceByte(records.slots[0].data, k), k) << k;
    EXPECT_EQ(VoiceByte(records.slots[1].data, k), k + 1) << k;
  }
}

TEST(BankRecordsTest, AParseLeavesNothingOfAnEarlierOne) {
  BankRecords records;
  const std::vector<uint8_t> full = Records(kBankRecordBytes);
  ParseBankRecords(full.data(), full.size(), records);
  // A record of zeros still counts as one, but its name is empty, so an 'A' left from the first
  // parse would show.
  const std::vector<uint8_t> blank(kBankRecordBytes, 0);
  ParseBankRecords(blank.data(), blank.size(), records);
  ASSERT_EQ(records.count, 1);
  EXPECT_EQ(records.slots[0].name.length, 0);
  EXPECT_EQ(records.slots[0].name.chars[0], 0);
}

}  // namespace
