// The built-in instrument heard from outside: in a window, a click on a
// voice auditions it, and --record-audio's file holds the audition note at
// middle C's pitch for half a second, complete after SIGTERM.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "driver/sine_voice.h"
#include "driver/sound_checks.h"
#include "e2e/user.h"
#include "platform/wav_file.h"

namespace {

using Sound = User;

VoiceBytes AsVoiceBytes(const VoiceData& v) {
  VoiceBytes b;
  std::copy(v.bytes, v.bytes + kVoiceBytes, b.begin());
  return b;
}

TEST_F(Sound, RecordAudioHoldsTheAuditionNoteAtMiddleC) {
  WriteBytes("SINE.480", BankFileBytes({{"Sine", AsVoiceBytes(SineVoice())}}));
  LaunchOptions options;
  options.args = {"--record-audio", "take.wav"};
  Launch(options);
  OpenBank("SINE.480");
  SelectVoice(1, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  Signal(SIGTERM);
  EXPECT_EQ(WaitExit(), 0);

  WavSound take;
  std::string reason;
  ASSERT_TRUE(WavRead(PathOf("take.wav").c_str(), take, &reason)) << reason;
  EXPECT_EQ(take.sampleRate, 48000);
  EXPECT_EQ(take.channels, 2);
  EXPECT_EQ(take.bitsPerSample, 16);
  const long long frames = static_cast<long long>(take.samples.size()) / 2;
  long long first = -1, last = -1;
  for (long long i = 0; i < frames; ++i)
    if (std::fabs(take.samples[2 * i]) > 0.01f) {
      if (first < 0) first = i;
      last = i;
    }
  ASSERT_GE(first, 0) << "the recording is silent";
  const double heard = static_cast<double>(last - first) / 48000;
  EXPECT_GT(heard, 0.45);
  EXPECT_LT(heard, 0.7) << "the note-off came half a second after the note";
  const std::vector<float> held(take.samples.begin() + 2 * (first + 2400),
                                take.samples.begin() + 2 * (first + 21600));
  EXPECT_NEAR(CrossingFrequency(held, 2, 0, 48000), NoteHz(60), 0.5);
  EXPECT_NEAR(CrossingFrequency(held, 2, 1, 48000), NoteHz(60), 0.5);
}

// The audible runs of the left channel: [first, last] frames, split where
// 50 ms of silence lie between.
std::vector<std::pair<long long, long long>> AudibleRuns(const WavSound& take) {
  std::vector<std::pair<long long, long long>> runs;
  const long long frames = static_cast<long long>(take.samples.size()) / 2;
  for (long long i = 0; i < frames; ++i) {
    if (std::fabs(take.samples[2 * i]) <= 0.01f) continue;
    if (runs.empty() || i - runs.back().second > 2400)
      runs.push_back({i, i});
    else
      runs.back().second = i;
  }
  return runs;
}

TEST_F(Sound, TheKeyboardPicturePlaysTheAuditionedVoiceAndShowsTheKeyPressed) {
  WriteBytes("SINE.480", BankFileBytes({{"Sine", AsVoiceBytes(SineVoice())}}));
  LaunchOptions options;
  options.args = {"--record-audio", "keys.wav"};
  Launch(options);
  OpenBank("SINE.480");
  SelectVoice(1, 1);  // memory 0 now holds the sine; its audition note ends after 0.5 s
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  const int x = 12 + 2 * 126 + 2 * 18, y = 435;  // E above middle C: note 64
  MoveTo(x, y);
  Press(x, y);
  WaitForColour(x, y, 0);  // shown pressed: the white key inverted
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  Release(x, y);
  WaitForColour(x, y, 15);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Signal(SIGTERM);
  EXPECT_EQ(WaitExit(), 0);

  WavSound take;
  std::string reason;
  ASSERT_TRUE(WavRead(PathOf("keys.wav").c_str(), take, &reason)) << reason;
  const auto runs = AudibleRuns(take);
  ASSERT_EQ(runs.size(), 2u) << "the audition note, then the key";
  const long long from = runs[1].first + 2400, to = runs[1].second - 2400;
  ASSERT_GT(to - from, 4800) << "the key sounded while it was held";
  const std::vector<float> held(take.samples.begin() + 2 * from, take.samples.begin() + 2 * to);
  EXPECT_NEAR(CrossingFrequency(held, 2, 0, 48000), NoteHz(64), 0.5);
}

}  // namespace
