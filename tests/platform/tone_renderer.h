#pragma once
// The audio tests' renderer: a 1 kHz tone on the own clock, and the checks
// of what a recording of it holds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "driver/sound_checks.h"

constexpr float kStep = 1.0f / 32768;  // one 16-bit step

// The 1 kHz tone while `sounding`, else silence; counts what it was asked.
struct ToneRenderer {
  std::atomic<long long> frames{0};
  std::atomic<int> calls{0};
  std::atomic<int> largestCall{0};
  std::atomic<bool> sounding{true};
};

inline void RenderTone(void* context, float* out, int frames) {
  ToneRenderer& tone = *static_cast<ToneRenderer*>(context);
  const long long at = tone.frames.load();
  const bool sounding = tone.sounding.load();
  for (int i = 0; i < frames; ++i)
    for (int channel = 0; channel < 2; ++channel)
      out[i * 2 + channel] = sounding ? ToneSample(at + i, channel) : 0.0f;
  tone.frames += frames;
  ++tone.calls;
  if (frames > tone.largestCall) tone.largestCall = frames;
}

template <typename Condition>
bool WaitUntil(Condition condition,
               std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Every sample is the tone's from frame 0 on, within `tolerance`.
inline void ExpectToneFromStart(const std::vector<float>& samples, float tolerance) {
  for (size_t i = 0; i < samples.size(); ++i)
    ASSERT_NEAR(samples[i], ToneSample(static_cast<long long>(i / 2), static_cast<int>(i % 2)),
                tolerance)
        << "frame " << i / 2 << " channel " << i % 2;
  EXPECT_NEAR(CrossingFrequency(samples, 2, 0, 48000), kToneHz, 1.0);
  EXPECT_NEAR(CrossingFrequency(samples, 2, 1, 48000), kToneHz, 1.0);
  EXPECT_NEAR(PeakOf(samples, 2, 0), 0.5f, 0.01f);
  EXPECT_NEAR(PeakOf(samples, 2, 1), 0.25f, 0.01f);
}
