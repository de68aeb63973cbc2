#pragma once
// WAV files of the instrument's sound: 48,000 Hz, 16-bit PCM, 2 channels,
// written from interleaved float frames. The header is brought up to date
// after every append, so a file cut off by the end of the process is still a
// whole WAV of what was appended before. When the disk is full or the file
// reaches the size limit, the file ends at its last whole frame and its
// header says so.
#include <cstdint>
#include <string>
#include <vector>

constexpr int kWavSampleRate = 48000;
constexpr int kWavChannels = 2;

struct WavSink;

struct WavFile {
  void* handle = nullptr;   // the library's file; null while closed
  WavSink* sink = nullptr;  // the file on disk under it
  long long frames = 0;     // frames appended so far
  bool failed = false;      // an append failed; nothing more is written
  std::string failure;      // why, in a few words
};

// Creates (or truncates) the file; false with a few words of reason (the
// path is not among them). Only a regular file, or a new one, is written: a
// pipe or a device is refused rather than waited for.
bool WavCreate(WavFile& file, const char* path, std::string* reason);
// Appends interleaved stereo frames; samples beyond ±1 are clipped. False,
// with failed and failure set, when the frames could not all be written.
bool WavAppend(WavFile& file, const float* stereoInterleaved, int frames);
// Finishes the file. Harmless on a closed file; the exit path may call it.
void WavClose(WavFile& file);

// A whole WAV file of these frames, in memory.
std::vector<uint8_t> EncodeWav(const float* stereoInterleaved, int frames);

// A WAV file read back as floats in [-1, 1], interleaved by channel.
struct WavSound {
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;  // 0 when the samples are not integer PCM
  std::vector<float> samples;
};

bool WavRead(const char* path, WavSound& sound, std::string* reason);
