#pragma once
// The voices the library benchmarks start from: every voice of the example
// banks, then the instrument's factory voices.
#include <filesystem>
#include <vector>

#include "instrument/factory_voices.h"
#include "library/scan.h"
#include "platform/example_banks.h"

inline std::vector<VoiceData> ExampleAndFactoryVoices() {
  std::vector<VoiceData> voices;
  const DiskPath examples = ExampleDirectory();
  if (!examples.bytes.empty())
    for (const auto& entry : std::filesystem::directory_iterator(examples.bytes))
      for (const FoundVoice& v : ReadVoiceFile({entry.path().string()}).voices)
        voices.push_back(v.data);
  for (const VoiceData& v : kFactoryVoices) voices.push_back(v);
  return voices;
}
