// The FM engine's cost: 16 notes sounding at 48 kHz in 256-frame buffers as
// the audio callback renders them, in percent of one core; and the offline
// render of one voice at a time (note 60 held 2 s, then its release), in
// multiples of real time. Processor time, not wall time, so that a busy
// machine disturbs the figures less; medians of several runs.
//   bench_fm_engine [seconds of audio per run, default 10] [runs, default 5]
#include "instrument/fm_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kNotes = 16;
constexpr int kBufferFrames = 256;

// A voice that keeps every part of the engine busy: both operators sounding
// with feedback, both LFOs on both operators, key and rate scaling, and
// envelopes that hold while the keys are down.
// clang-format off
constexpr uint8_t kBusyVoice[kFmVoiceBytes] = {
    0x32, 0x21,  // DETUNE/FREQ
    30, 10,      // LEVEL
    0xC4, 0x25,  // HI/LO
    0x72, 0xB7,  // RATE/AR
    0x80, 0x80,  // AMPMOD/COARSE/D1R: first decays at 0, so the notes hold
    0x00, 0x40,  // FORM/D2R
    0x28, 0x19,  // D1L/RR
    0x18,        // FEEDBACK 3
    0x52,        // global LEVEL 5, TREMOLO 2
    0, 0, 0,
    0x05, 0x06,  // SRR
    10,          // DELAY
    0,
    0x80,        // VIBRATO on
    0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on

// Processor seconds of this (single-threaded) process.
double ProcessorSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Percent of one core that rendering 16 held notes takes.
double MeasureSixteenNotes(FmEngine& engine, double audioSeconds) {
  FmStart(engine, kFmDefaultSampleRate);
  FmPost(engine, MakeFmStoreVoice(0, kBusyVoice));
  for (int i = 0; i < kNotes; ++i) FmPost(engine, MakeFmNoteOn(0, 48 + 2 * i, 100));
  float buffer[2 * kBufferFrames];
  FmRender(engine, buffer, kBufferFrames);  // takes the notes
  const int buffers = static_cast<int>(audioSeconds * kFmDefaultSampleRate / kBufferFrames);
  float sink = 0;
  const double start = ProcessorSeconds();
  for (int b = 0; b < buffers; ++b) {
    FmRender(engine, buffer, kBufferFrames);
    sink += buffer[b % (2 * kBufferFrames)];
  }
  const double elapsed = ProcessorSeconds() - start;
  if (sink == 12345.0f) std::puts("");  // keeps the work
  if (FmSoundingNotes(engine) != kNotes)
    std::printf("(only %d notes sounding)\n", FmSoundingNotes(engine));
  return 100 * elapsed / (buffers * kBufferFrames / static_cast<double>(kFmDefaultSampleRate));
}

// Multiples of real time for FmRenderNote, over the voices given.
double MeasureRender(FmEngine& engine, std::vector<float>& out, int voices) {
  int64_t frames = 0;
  const double start = ProcessorSeconds();
  for (int v = 0; v < voices; ++v) {
    uint8_t voice[kFmVoiceBytes];
    std::copy(kBusyVoice, kBusyVoice + kFmVoiceBytes, voice);
    voice[1] = static_cast<uint8_t>(0x20 | (1 + v % 8));  // carrier FREQ varies
    frames += FmRenderNote(engine, kFmDefaultSampleRate, voice, 60, 2.0, out.data(),
                           FmRenderMaxFrames(kFmDefaultSampleRate));
  }
  const double elapsed = ProcessorSeconds() - start;
  return frames / static_cast<double>(kFmDefaultSampleRate) / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  const double audioSeconds = argc > 1 ? std::atof(argv[1]) : 10;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  FmEngineHandle engine = MakeFmEngine();
  std::vector<double> shares, speeds;
  std::vector<float> out(2 * static_cast<size_t>(FmRenderMaxFrames(kFmDefaultSampleRate)));
  for (int r = 0; r < runs; ++r) {
    shares.push_back(MeasureSixteenNotes(*engine, audioSeconds));
    speeds.push_back(MeasureRender(*engine, out, 16));
  }
  std::printf("FM engine, 16 notes at 48 kHz: %.2f %% of one core (target <= 1 %%)\n",
              Median(shares));
  std::printf(
      "FM render of one voice (note 60, 2 s and its release): %.0f x real time "
      "(target >= 200 x)\n",
      Median(speeds));
  return 0;
}
