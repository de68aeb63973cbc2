#pragma once
// Checks on sound the tests render or read back: a WAV file's header fields
// read from its bytes, the 1 kHz test tone, a frequency from zero crossings.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/temp_dir.h"

// The fields of a RIFF WAVE file, read from its bytes; ok = false when the
// chunks do not parse.
struct WavLayout {
  bool ok = false;
  uint32_t riffSize = 0;
  uint16_t formatTag = 0, channels = 0, blockAlign = 0, bitsPerSample = 0;
  uint32_t sampleRate = 0, byteRate = 0;
  size_t dataOffset = 0;
  uint32_t dataSize = 0;
};

inline uint32_t LittleEndian(const Bytes& b, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | b[at + i];
  return value;
}

inline WavLayout ParseWav(const Bytes& b) {
  WavLayout w;
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return w;
  w.riffSize = LittleEndian(b, 4, 4);
  bool format = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = LittleEndian(b, at + 4, 4);
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && at + 8 + 16 <= b.size()) {
      w.formatTag = static_cast<uint16_t>(LittleEndian(b, at + 8, 2));
      w.channels = static_cast<uint16_t>(LittleEndian(b, at + 10, 2));
      w.sampleRate = LittleEndian(b, at + 12, 4);
      w.byteRate = LittleEndian(b, at + 16, 4);
      w.blockAlign = static_cast<uint16_t>(LittleEndian(b, at + 20, 2));
      w.bitsPerSample = static_cast<uint16_t>(LittleEndian(b, at + 22, 2));
      format = true;
    }
    if (std::memcmp(&b[at], "data", 4) == 0) {
      w.dataOffset = at + 8;
      w.dataSize = size;
      w.ok = format;
      return w;
    }
    at += 8 + size + (size & 1);
  }
  return w;
}

// The test tone: 1 kHz, 0.5 on the left and 0.25 on the right, so a swap or
// a slip of the interleaving shows.
constexpr double kToneHz = 1000.0;
inline float ToneSample(long long frame, int channel) {
  const double pi = std::acos(-1.0);
  const double s = std::sin(2 * pi * kToneHz * static_cast<double>(frame % 48) / 48000.0);
  return static_cast<float>((channel == 0 ? 0.5 : 0.25) * s);
}

// Frequency of one channel of interleaved samples from its rising zero
// crossings, over whole periods between the first and the last.
inline double CrossingFrequency(const std::vector<float>& samples, int channels, int channel,
                                int sampleRate) {
  long long first = -1, last = -1, count = 0;
  const long long frames = static_cast<long long>(samples.size()) / channels;
  for (long long i = 1; i < frames; ++i) {
    if (samples[(i - 1) * channels + channel] < 0 && samples[i * channels + channel] >= 0) {
      if (first < 0) first = i;
      last = i;
      ++count;
    }
  }
  if (count < 2) return 0;
  return static_cast<double>(count - 1) * sampleRate / static_cast<double>(last - first);
}

inline float PeakOf(const std::vector<float>& samples, int channels, int channel) {
  float peak = 0;
  for (size_t i = channel; i < samples.size(); i += channels)
    peak = std::fmax(peak, std::fabs(samples[i]));
  return peak;
}
