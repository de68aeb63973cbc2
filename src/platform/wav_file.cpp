#include "platform/wav_file.h"

#include <sndfile.h>

namespace {

SNDFILE* Handle(const WavFile& file) {
  return static_cast<SNDFILE*>(file.handle);
}

void SetReason(std::string* reason, const char* path, const char* why) {
  if (reason) *reason = std::string(path) + ": " + why;
}

}  // namespace

bool WavCreate(WavFile& file, const char* path, std::string* reason) {
  WavClose(file);
  SF_INFO info = {};
  info.samplerate = kWavSampleRate;
  info.channels = kWavChannels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sound = sf_open(path, SFM_WRITE, &info);
  if (!sound) {
    SetReason(reason, path, sf_strerror(nullptr));
    return false;
  }
  // Without clipping, a sample past full scale wraps to the other sign.
  sf_command(sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // A kill between appends leaves a file whose header counts what it holds.
  sf_command(sound, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
  file.handle = sound;
  file.frames = 0;
  return true;
}

bool WavAppend(WavFile& file, const float* stereoInterleaved, int frames) {
  if (!file.handle || frames < 0) return false;
  const sf_count_t written = sf_writef_float(Handle(file), stereoInterleaved, frames);
  file.frames += written;
  return written == frames;
}

void WavClose(WavFile& file) {
  if (!file.handle) return;
  sf_close(Handle(file));
  file.handle = nullptr;
}

bool WavRead(const char* path, WavSound& sound, std::string* reason) {
  sound = WavSound{};
  SF_INFO info = {};
  SNDFILE* file = sf_open(path, SFM_READ, &info);
  if (!file) {
    SetReason(reason, path, sf_strerror(nullptr));
    return false;
  }
  sound.sampleRate = info.samplerate;
  sound.channels = info.channels;
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
      sound.bitsPerSample = 8;
      break;
    case SF_FORMAT_PCM_16:
      sound.bitsPerSample = 16;
      break;
    case SF_FORMAT_PCM_24:
      sound.bitsPerSample = 24;
      break;
    case SF_FORMAT_PCM_32:
      sound.bitsPerSample = 32;
      break;
    default:
      sound.bitsPerSample = 0;
      break;
  }
  sound.samples.resize(static_cast<size_t>(info.frames) * info.channels);
  const sf_count_t read = sf_readf_float(file, sound.samples.data(), info.frames);
  sf_close(file);
  if (read != info.frames) {
    SetReason(reason, path, "shorter than its header says");
    return false;
  }
  return true;
}
