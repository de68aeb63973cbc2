#pragma once
// The records of a bank file, from its bytes: one 48-byte record per voice,
// the name padded with 0x00 to 16 bytes and the 32 voice bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/voice_data.h"

constexpr int kBankRecordBytes = kVoiceNameMax + kVoiceBytes;
// A whole record beyond the 16th is read only to tell that there was one.
constexpr int kBankRecordsRead = kSlotCount + 1;
constexpr int kBankBytesRead = kBankRecordsRead * kBankRecordBytes;

struct BankRecords {
  VoiceSlot slots[kBankRecordsRead];
  int count = 0;
};

// The whole records among the first kBankBytesRead bytes; a record cut short
// by the end is not counted, and bytes 0x00 are left out of a name wherever
// they stand. Bytes past kBankBytesRead are not looked at.
void ParseBankRecords(const uint8_t* bytes, size_t size, BankRecords& records);

// One voice's record as a bank file holds it.
void BuildBankRecord(const VoiceSlot& slot, uint8_t record[kBankRecordBytes]);

// Whether a file's name ends in ".480" (case ignored): a bank file, which
// --render and the library's scan read as records rather than messages.
bool HasBankFileSuffix(std::string_view path);
