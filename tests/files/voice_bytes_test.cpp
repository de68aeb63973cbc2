/*
 * Feeds hand-made byte arrays to ReadVoicesOfBytes and checks what kind of file it reports, which
 * voices it returns and how many it leaves out. The caller's bank flag, not the content, decides
 * whether the bytes are cut into records or searched for messages. The inputs come from the
 * program's own BuildBankRecord and BuildVoiceDump, and their voice bytes count upwards, so a
 * voice read from the wrong offset shows.
 */
#include "files/voice_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/bank_records.h"
#include "midi/voice_dump_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Records named "Voice A", "Voice B", ..., whose voice byte k is k + record.
Bytes Records(size_t count, size_t extra = 0) {
  Bytes out;
  for (size_t r = 0; r < count; ++r) {
    VoiceSlot slot{};
    slot.name.Assign("Voice " + std::string(1, static_cast<char>('A' + r)));
    for (int k = 1; k <= kVoiceBytes; ++k) VoiceByte(slot.data, k) = static_cast<uint8_t>(k + r);
    uint8_t record[kBankRecordBytes];
    BuildBankRecord(slot, record);
    out.insert(out.end(), record, record + kBankRecordBytes);
  }
  // The extra bytes make a cut record after the whole ones, so extra must stay below
  // kBankRecordBytes.
  out.resize(out.size() + extra, 0x20);
  return out;
}

VoiceData Voice(uint8_t first) {
  VoiceData voice{};
  for (int k = 1; k <= kVoiceBytes; ++k) VoiceByte(voice, k) = static_cast<uint8_t>(first + k);
  return voice;
}

Bytes Message(const VoiceData& voice) {
  Bytes out(kVoiceDumpBytes);
  BuildVoiceDump(voice, 0, out.data());
  return out;
}

Bytes Join(std::vector<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(VoiceBytes, ABankReadsItsRecordsAndAnyOtherFileItsMessages) {
  const struct {
    const char* what;
    Bytes bytes;
    bool bank;
    VoiceFileKind kind;
    // leftOut counts whole records beyond the 16 that a bank holds: 20 records give 16 voices and
    // 4 left out, while a cut record after 16 counts for neither. Two messages read as a bank are
    // 2 x 72 = 144 bytes, which makes 3 records of 48.
    size_t voices, leftOut;
  } cases[] = {
      {"a bank without a whole record", Records(0, kBankRecordBytes - 1), true, VoiceFileKind::None,
       0, 0},
      {"a bank of one record", Records(1), true, VoiceFileKind::Bank, 1, 0},
      {"a bank of 16 and a cut one", Records(16, 5), true, VoiceFileKind::Bank, 16, 0},
      {"a bank of 20 records", Records(20), true, VoiceFileKind::Bank, 16, 4},
      {"messages in a bank's name read as records", Join({Message(Voice(1)), Message(Voice(2))}),
       true, VoiceFileKind::Bank, 3, 0},
      {"records in another name hold no message", Records(2), false, VoiceFileKind::None, 0, 0},
      {"nothing but messages", Join({Message(Voice(1)), Message(Voice(2))}), false,
       VoiceFileKind::SysEx, 2, 0},
      {"a message among other bytes", Join({{0x00, 0x41}, Message(Voice(1)), {0xF7}}), false,
       VoiceFileKind::Mixed, 1, 0},
      {"an empty file", {}, false, VoiceFileKind::None, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FileVoices read = ReadVoicesOfBytes(c.bytes.data(), c.bytes.size(), c.bank);
    EXPECT_EQ(read.kind, c.kind);
    EXPECT_EQ(read.voices.size(), c.voices);
    EXPECT_EQ(read.leftOut, c.leftOut);
  }
}

TEST(VoiceBytes, BankVoicesKeepTheirNamesAndMessagesComeNamelessInOrder) {
  const Bytes bank = Records(2);
  const FileVoices records = ReadVoicesOfBytes(bank.data(), bank.size(), true);
  ASSERT_EQ(records.voices.size(), 2u);
  for (size_t r = 0; r < 2; ++r) {
    // Slots count from 1 in file order.
    EXPECT_EQ(records.voices[r].slot, r + 1);
    EXPECT_EQ(records.voices[r].name.View(), "Voice " + std::string(1, static_cast<char>('A' + r)));
    EXPECT_EQ(VoiceByte(records.voices[r].data, 1), 1 + r);
    EXPECT_EQ(VoiceByte(records.voices[r].data, 32), 32 + r);
  }
  // The stray 7F between the messages must neither end the search nor take a slot number.
  const Bytes messages = Join({Message(Voice(10)), {0x7F}, Message(Voice(20))});
  const FileVoices found = ReadVoicesOfBytes(messages.data(), messages.size(), false);
  ASSERT_EQ(found.voices.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(found.voices[i].slot, i + 1);
    EXPECT_EQ(found.voices[i].name.length, 0);
    // Byte 1 is first + 1, so the two messages give 11 and 21.
    EXPECT_EQ(VoiceByte(found.voices[i].data, 1), 10 * (i + 1) + 1);
  }
}

}  // namespace
