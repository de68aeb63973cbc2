// The library's readers over any bytes: a catalogue row's columns (the
// first byte chooses the slot, the second how many bytes the name column
// holds, the rest the data column) must decode exactly when they can be a
// voice and give back those very bytes; and a file read as a bank or as a
// file of messages must give voices numbered from 1 that are its own.
#include <cstdlib>
#include <cstring>

#include "fuzz/max_len.h"
#include "library/library_index.h"
#include "library/scan.h"
#include "midi/voice_dump_codec.h"

#define HARNESS __attribute__((noinline, no_sanitize("coverage")))

namespace {

constexpr size_t kMostBytes = 4096;

HARNESS void CheckRow(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const int64_t slot = static_cast<int8_t>(data[0]);
  const int nameBytes = data[1] % 24;
  const uint8_t* rest = data + 2;
  const size_t left = size - 2;
  if (static_cast<size_t>(nameBytes) > left) return;
  const int dataBytes = static_cast<int>(left) - nameBytes;
  LibraryVoice v;
  const bool fits = slot >= 1 && nameBytes <= kVoiceNameMax && dataBytes == kVoiceBytes;
  if (DecodeVoiceRow(slot, rest, nameBytes, rest + nameBytes, dataBytes, v) != fits) std::abort();
  if (!fits) return;
  if (v.slot != slot || v.name.View() != std::string_view(reinterpret_cast<const char*>(rest),
                                                          static_cast<size_t>(nameBytes)))
    std::abort();
  if (std::memcmp(v.data.bytes, rest + nameBytes, kVoiceBytes) != 0) std::abort();
  if (v.fingerprint != FingerprintVoice(v.data)) std::abort();
}

HARNESS void CheckFile(const uint8_t* data, size_t size, bool bank) {
  const ReadFile read = ParseVoiceFile({bank ? "/a.480" : "/a.syx"}, data, size);
  for (size_t i = 0; i < read.voices.size(); ++i)
    if (read.voices[i].slot != i + 1) std::abort();
  if (bank) {
    const size_t whole = size / (kVoiceNameMax + kVoiceBytes);
    const size_t shown = whole < kSlotCount ? whole : kSlotCount;
    if (read.voices.size() != shown || read.file.failure.empty() != (whole > 0)) std::abort();
    for (size_t i = 0; i < shown; ++i)
      if (std::memcmp(read.voices[i].data.bytes, data + i * 48 + kVoiceNameMax, kVoiceBytes) != 0)
        std::abort();
    return;
  }
  if (read.voices.size() != FindVoiceDumps(data, size).size()) std::abort();
  if (read.voices.size() * kVoiceDumpBytes > size) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  AddMaxLenFlag(argc, argv, kMostBytes);
  return 0;
}

extern "C" HARNESS int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMostBytes) return -1;
  switch (data[0] % 3) {
    case 0:
      CheckRow(data + 1, size - 1);
      break;
    case 1:
      CheckFile(data + 1, size - 1, true);
      break;
    default:
      CheckFile(data + 1, size - 1, false);
      break;
  }
  return 0;
}
