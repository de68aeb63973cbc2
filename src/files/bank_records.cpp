/*
 * Converts voice slots to and from fixed-size records. Parsing closes the gaps that zero bytes
 * leave in a name, while building pads at the end, so a name with a zero inside is not written
 * back byte for byte.
 */
#include "files/bank_records.h"

void ParseBankRecords(const uint8_t* bytes, size_t size, BankRecords& records) {
  records.count = 0;
  // 100 bytes hold 2 whole records and the last 4 are ignored; the cap keeps count within the
  // slots array.
  const size_t whole = size < kBankBytesRead ? size / kBankRecordBytes : kBankRecordsRead;
  for (size_t r = 0; r < whole; ++r) {
    const uint8_t* record = bytes + r * kBankRecordBytes;
    VoiceSlot& slot = records.slots[records.count++];
    slot = VoiceSlot{};
    char name[kVoiceNameMax];
    int length = 0;
    for (int i = 0; i < kVoiceNameMax; ++i)
      if (record[i] != 0x00) name[length++] = static_cast<char>(record[i]);
    slot.name.Assign({name, static_cast<size_t>(length)});
    // VoiceByte counts from 1, hence the - 1 on the record side.
    for (int k = 1; k <= kVoiceBytes; ++k) VoiceByte(slot.data, k) = record[kVoiceNameMax + k - 1];
  }
}

void BuildBankRecord(const VoiceSlot& slot, uint8_t record[kBankRecordBytes]) {
  for (int i = 0; i < kVoiceNameMax; ++i)
    record[i] = i < slot.name.length ? static_cast<uint8_t>(slot.name.chars[i]) : 0;
  for (int k = 1; k <= kVoiceBytes; ++k) record[kVoiceNameMax + k - 1] = VoiceByte(slot.data, k);
}

bool HasBankFileSuffix(std::string_view path) {
  constexpr std::string_view kSuffix = ".480";
  // Without this the unsigned subtraction below would wrap for a short path.
  if (path.size() < kSuffix.size()) return false;
  for (size_t i = 0; i < kSuffix.size(); ++i) {
    char c = path[path.size() - kSuffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kSuffix[i]) return false;
  }
  return true;
}
