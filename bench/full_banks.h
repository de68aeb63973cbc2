#pragma once
// The fullest main screen, for the drawing benchmarks: four banks of 16
// named voices, each with a file name.
#include <string>

#include "core/voice_bank.h"

inline void FillBanksForBenchmark() {
  for (int b = 1; b <= kBankCount; ++b) {
    BankAt(b).count = kSlotCount;
    SetBankFileName(b, "BANK" + std::to_string(b) + ".480");
    for (int s = 1; s <= kSlotCount; ++s)
      SlotAt(b, s).name.Assign("Voice name " + std::to_string(s));
  }
}
