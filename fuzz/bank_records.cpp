// The bank file's record parser over any bytes: it must count the whole
// 48-byte records among the first 17 (no more), give each name the record's
// first 16 bytes without their 0x00 bytes and each voice the next 32 bytes,
// and read nothing past what it was given (libFuzzer's copy of an input is
// exactly its size, so AddressSanitizer sees any read beyond).
#include "files/bank_records.h"

#include <cstdlib>
#include <cstring>

#include "fuzz/max_len.h"

// The harness's own code is left without coverage hooks (and kept from being
// inlined into code that has them): what it reaches is no finding, and its
// loops would cost more than the parser's.
#define HARNESS __attribute__((noinline, no_sanitize("coverage")))

namespace {

constexpr size_t kMostBytes = kBankBytesRead + kBankRecordBytes;

HARNESS void CheckRecords(const uint8_t* data, size_t size, const BankRecords& records) {
  const size_t whole = size / kBankRecordBytes;
  if (static_cast<size_t>(records.count) != (whole < kBankRecordsRead ? whole : kBankRecordsRead))
    std::abort();
  for (int r = 0; r < records.count; ++r) {
    const uint8_t* record = data + r * kBankRecordBytes;
    char name[kVoiceNameMax];
    size_t length = 0;
    for (int i = 0; i < kVoiceNameMax; ++i)
      if (record[i] != 0) name[length++] = static_cast<char>(record[i]);
    const VoiceSlot& slot = records.slots[r];
    if (slot.name.View() != std::string_view(name, length)) std::abort();
    for (int k = 1; k <= kVoiceBytes; ++k)
      if (VoiceByte(slot.data, k) != record[kVoiceNameMax + k - 1]) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  AddMaxLenFlag(argc, argv, kMostBytes);
  return 0;
}

extern "C" HARNESS int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A record past the 17th is never read: longer inputs teach nothing more.
  if (size > kMostBytes) return -1;
  static BankRecords records;
  ParseBankRecords(data, size, records);
  CheckRecords(data, size, records);
  return 0;
}
