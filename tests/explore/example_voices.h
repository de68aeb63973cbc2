#pragma once
// The 64 voices of the example banks (data/banks/*.480), read with the bank
// file's own record parser.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/bank_records.h"

inline std::vector<VoiceSlot> ExampleVoices() {
  std::vector<VoiceSlot> voices;
  for (const char* file : {"keys.480", "organs.480", "ensemble.480", "basslead.480"}) {
    std::ifstream in(std::string(TAVREL_SOURCE_DIR "/data/banks/") + file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    BankRecords records;
    ParseBankRecords(reinterpret_cast<const uint8_t*>(data.data()), data.size(), records);
    for (int i = 0; i < records.count && i < kSlotCount; ++i) voices.push_back(records.slots[i]);
  }
  return voices;
}
