/*
 * Turns a file's bytes into numbered voices by one of two routes, picked by the caller's flag and
 * not by looking at the bytes. Either route returns the default result, kind None, when it finds
 * nothing.
 */
#include "files/voice_bytes.h"

#include <algorithm>

#include "files/bank_records.h"
#include "midi/voice_dump_codec.h"

namespace {

FileVoices ReadBankVoices(const uint8_t* bytes, size_t size) {
  FileVoices read;
  BankRecords records;
  ParseBankRecords(bytes, size, records);
  if (records.count == 0) return read;
  read.kind = VoiceFileKind::Bank;
  const int loaded = std::min(records.count, kSlotCount);  // as Open loads it
  for (int s = 1; s <= loaded; ++s)
    read.voices.push_back(
        {static_cast<uint16_t>(s), records.slots[s - 1].name, records.slots[s - 1].data});
  // The division drops a trailing partial record: kSlotCount loaded from kSlotCount + 3 whole
  // records and a fragment gives 3.
  read.leftOut = size / kBankRecordBytes - static_cast<size_t>(loaded);
  return read;
}

FileVoices ReadMessageVoices(const uint8_t* bytes, size_t size) {
  FileVoices read;
  const std::vector<VoiceData> found = FindVoiceDumps(bytes, size);
  if (found.empty()) return read;
  // Two messages in exactly 2 * kVoiceDumpBytes bytes give SysEx; one byte more gives Mixed.
  read.kind = found.size() * kVoiceDumpBytes == size ? VoiceFileKind::SysEx : VoiceFileKind::Mixed;
  for (size_t i = 0; i < found.size(); ++i)
    read.voices.push_back({static_cast<uint16_t>(i + 1), VoiceName{}, found[i]});
  return read;
}

}  // namespace

FileVoices ReadVoicesOfBytes(const uint8_t* bytes, size_t size, bool bank) {
  return bank ? ReadBankVoices(bytes, size) : ReadMessageVoices(bytes, size);
}
