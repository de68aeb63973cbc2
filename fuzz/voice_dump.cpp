// The single-voice message reader over any byte stream, attempt after
// attempt on one source as the program reads MIDI in. The first byte chooses
// the voice number asked for (below 0x80: that number; else any). For every
// attempt: it ends (each one takes a byte or finds the stream over); a failed
// one leaves the voice and number as they were; a successful one took
// exactly one whole message (F0 43 76 00, 66 data bytes, a checksum that
// fits, F7) from the bytes that are not real-time bytes, of the number asked
// for, and the voice is what its nibbles say, so that writing it again gives
// the same message.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/max_len.h"
#include "midi/voice_dump_codec.h"

// The harness's own code is left without coverage hooks (and kept from being
// inlined into code that has them): what it reaches is no finding, and its
// loops would cost more than the parser's.
#define HARNESS __attribute__((noinline, no_sanitize("coverage")))

namespace {

constexpr size_t kMostBytes = 256;
constexpr uint8_t kUntouched = 0xA5;  // what the voice holds before an attempt
constexpr int kNoNumber = -7;

struct ByteSpan {
  const uint8_t* data;
  size_t size;
};

struct Buffer {
  const uint8_t* bytes;
  size_t size;
  size_t at;
};

HARNESS bool NextByte(void* context, uint8_t& byte) {
  Buffer& b = *static_cast<Buffer*>(context);
  if (b.at == b.size) return false;
  byte = b.bytes[b.at++];
  return true;
}

// The message bytes one attempt took: a held F0 it started from, the bytes
// it read that are not real-time bytes, less an F0 it left held.
HARNESS std::vector<uint8_t> TakenBytes(const uint8_t* bytes, size_t from, size_t to,
                                        bool heldBefore, bool heldAfter) {
  std::vector<uint8_t> taken;
  if (heldBefore) taken.push_back(0xF0);
  for (size_t i = from; i < to; ++i)
    if (bytes[i] < 0xF8) taken.push_back(bytes[i]);
  if (heldAfter) taken.pop_back();
  return taken;
}

HARNESS void CheckMessage(const std::vector<uint8_t>& m, int asked, const VoiceData& voice,
                          int number) {
  if (m.size() != kVoiceDumpBytes || std::memcmp(m.data(), kVoiceDumpHeader, 4) != 0 ||
      m.back() != kEndOfExclusive)
    std::abort();
  uint8_t sum = 0;
  for (int i = 4; i < kVoiceDumpBytes - 1; ++i) {
    if (m[i] >= 0x80) std::abort();
    if (i < kVoiceDumpBytes - 2) sum = static_cast<uint8_t>(sum + m[i]);
  }
  if (m[kVoiceDumpBytes - 2] != VoiceChecksum(sum)) std::abort();
  if (number != m[4] * 16 + m[5] || (asked != kAnyVoiceNumber && number != asked)) std::abort();
  // Only a message of nibbles (the number's too) is written again byte for byte.
  bool nibbles = m[4] < 16 && m[5] < 16;
  for (int k = 1; k <= kVoiceBytes; ++k) {
    const uint8_t h = m[4 + 2 * k], l = m[5 + 2 * k];
    if (VoiceByte(voice, k) != static_cast<uint8_t>(h * 16 + l)) std::abort();
    nibbles = nibbles && h < 16 && l < 16;
  }
  if (!nibbles) return;
  uint8_t again[kVoiceDumpBytes];
  BuildVoiceDump(voice, static_cast<uint8_t>(number), again);
  if (std::memcmp(again, m.data(), kVoiceDumpBytes) != 0) std::abort();
}

HARNESS bool Untouched(const VoiceData& voice, int number) {
  for (uint8_t b : voice.bytes)
    if (b != kUntouched) return false;
  return number == kNoNumber;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  AddMaxLenFlag(argc, argv, kMostBytes);
  return 0;
}

extern "C" HARNESS int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Three messages and what stands between: more teach nothing new.
  if (size == 0 || size > kMostBytes) return -1;
  const int asked = data[0] < 0x80 ? data[0] : kAnyVoiceNumber;
  // libFuzzer's copy of an input is exactly its size, so AddressSanitizer
  // sees any read beyond.
  const ByteSpan bytes = {data + 1, size - 1};
  Buffer buffer = {bytes.data, bytes.size, 0};
  VoiceDumpSource source = {NextByte, &buffer};
  for (size_t attempts = 0;; ++attempts) {
    if (attempts > bytes.size + 1) std::abort();  // an attempt that takes nothing
    const size_t from = buffer.at;
    const bool heldBefore = source.holding;
    if (from == bytes.size && !heldBefore) break;
    VoiceData voice;
    std::memset(voice.bytes, kUntouched, sizeof voice.bytes);
    int number = kNoNumber;
    const bool read = ReadVoiceDump(source, asked, voice, &number);
    if (!read) {
      if (!Untouched(voice, number)) std::abort();
      if (buffer.at == from && heldBefore == source.holding && source.holding) std::abort();
      continue;
    }
    CheckMessage(TakenBytes(bytes.data, from, buffer.at, heldBefore, source.holding), asked, voice,
                 number);
  }
  return 0;
}
