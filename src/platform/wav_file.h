#pragma once
// WAV files of the instrument's sound: 48,000 Hz, 16-bit PCM, 2 channels,
// written from interleaved float frames. The header is brought up to date
// after every append, so a file cut off by the end of the process is still a
// whole WAV of what was appended before.
#include <string>
#include <vector>

constexpr int kWavSampleRate = 48000;
constexpr int kWavChannels = 2;

struct WavFile {
  void* handle = nullptr;  // the library's file; null while closed
  long long frames = 0;    // frames appended so far
};

// Creates (or truncates) the file; false with a one-line reason.
bool WavCreate(WavFile& file, const char* path, std::string* reason);
// Appends interleaved stereo frames; samples beyond ±1 are clipped.
bool WavAppend(WavFile& file, const float* stereoInterleaved, int frames);
// Finishes the file. Harmless on a closed file; the exit path may call it.
void WavClose(WavFile& file);

// A WAV file read back as floats in [-1, 1], interleaved by channel.
struct WavSound {
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;  // 0 when the samples are not integer PCM
  std::vector<float> samples;
};

bool WavRead(const char* path, WavSound& sound, std::string* reason);
