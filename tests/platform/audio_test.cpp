/*
 * Drives the audio seam through its backends: SDL's disk and dummy drivers, the own clock, and
 * wrappers around that clock that delay, fail or count its opening. A test picks a backend and a
 * renderer, opens the seam, and then watches the counters that ToneRenderer keeps as frames are
 * pulled from it. Backend, renderer and idle time are state of the whole process, so the fixture
 * resets the seam around each test. Pulling goes on while the test runs, so the tests wait for
 * conditions with WaitUntil and use fixed sleeps to show that something does not happen.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "driver/scoped_env.h"
#include "driver/sound_checks.h"
#include "driver/temp_dir.h"
#include "platform/audio_record.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/tone_renderer.h"
#include "platform/wav_file.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A trailing part of a float is dropped by the division. The copy avoids reading floats through a
// byte pointer.
std::vector<float> ReadFloats(const std::string& path) {
  const Bytes bytes = ReadFileBytes(path);
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

class Audio : public testing::Test {
 protected:
  void SetUp() override { ResetAudio(); }
  // Runs while tone_ still exists, so the seam is reset before the renderer it was given goes
  // away.
  void TearDown() override {
    ResetAudio();
    AudioRecordStop();
  }
  ToneRenderer tone_;
};

TEST_F(Audio, SdlDiskDriverGetsTheRenderersSamples) {
  TempDir dir;
  const std::string path = dir.path() + "/disk.raw";
  // SDL reads both variables when its audio starts, so they must be set before AudioOpen.
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", path.c_str());
  SetAudioBackend(&kSdlAudio);
  SetAudioRenderer(RenderTone, &tone_);
  ASSERT_TRUE(AudioOpen()) << AudioFailure();
  EXPECT_STREQ(AudioFailure(), "");
  EXPECT_GT(AudioBufferFrames(), 0);
  EXPECT_LE(AudioBufferFrames(), kAudioMaxFrames);
  // 9600 frames are 0.2 seconds at 48000 frames a second.
  ASSERT_TRUE(WaitUntil([&] { return tone_.frames >= 9600; }));
  AudioClose();
  EXPECT_FALSE(AudioIsOpen());
  EXPECT_LE(tone_.largestCall, kAudioMaxFrames);

  std::vector<float> samples = ReadFloats(path);
  EXPECT_GE(samples.size(), 2u * 9600);
  // SDL writes silence of its own while the device is paused, before the
  // first pull and after the last: the renderer's frames are the ones between.
  size_t first = 0;
  while (first < samples.size() && samples[first] == 0.0f) ++first;
  ASSERT_LT(first, samples.size());
  // first is the index of a sample, two to a frame. Sample 2050 or 2051 lies in frame 1025; one
  // frame back is 1024, which starts at sample 2048. The result is even, so left and right keep
  // their places.
  const size_t start = (first / 2 - 1) * 2;  // the tone's first frame is silent on both channels
  samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(start));
  const size_t rendered = 2u * static_cast<size_t>(tone_.frames.load());
  // Cuts off the silence after the last pull, which would otherwise be compared with the tone.
  if (samples.size() > rendered) samples.resize(rendered);
  ExpectToneFromStart(samples, 0.0f);
}

TEST_F(Audio, NoDeviceGivesAReasonAndTheProgramGoesOn) {
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    SetAudioBackend(&kSdlAudio);
    SetAudioRenderer(RenderTone, &tone_);
    EXPECT_FALSE(AudioOpen());
    const std::string reason = AudioFailure();
    EXPECT_NE(reason, "");
    // The reason has to fit on one line.
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
    EXPECT_FALSE(AudioIsOpen());
    EXPECT_FALSE(AudioIsIdle());
    EXPECT_EQ(AudioBufferFrames(), 0);
    // Waking and closing after a failed open must be harmless and must not reach the renderer.
    AudioWake();
    AudioClose();
    EXPECT_EQ(tone_.calls, 0);
  }
  // A failed open leaves nothing behind that stops the next one.
  TempDir dir;
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  // Backend and renderer are still those set in the block above; just the driver's name has
  // changed.
  EXPECT_TRUE(AudioOpen()) << AudioFailure();
  EXPECT_STREQ(AudioFailure(), "");
  AudioClose();

  SetAudioBackend(&kNoAudio);
  EXPECT_FALSE(AudioOpen());
  EXPECT_STREQ(AudioFailure(), "audio is off");
}

TEST_F(Audio, OwnClockPullsAtAboutRealTime) {
  SetAudioBackend(&kClockAudio);
  SetAudioRenderer(RenderTone, &tone_);
  ASSERT_TRUE(AudioOpen());
  EXPECT_EQ(AudioBufferFrames(), kAudioMaxFrames);
  const auto start = Clock::now();
  // Pulls may have begun before the clock was read, so frames are counted from here.
  const long long startFrames = tone_.frames;
  std::this_thread::sleep_for(500ms);
  const long long frames = tone_.frames - startFrames;
  // The time is measured because a sleep may overrun. Exactly half a second would allow between
  // 12000 and 36000 frames.
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  AudioClose();
  const long long afterClose = tone_.frames;
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(tone_.frames, afterClose) << "still pulled after AudioClose";
  EXPECT_GT(frames, 0.5 * 48000 * seconds);
  EXPECT_LT(frames, 1.5 * 48000 * seconds);
  EXPECT_EQ(tone_.largestCall, kAudioMaxFrames);
}

// A device that opens only when the test lets it (or fails then), and then
// pulls on the own clock's thread.
std::atomic<bool> gLetOpen{false};
std::atomic<bool> gOpenFails{false};
// Set on entry to OpenWhenLet, so a test can tell that the device is in the middle of opening.
std::atomic<bool> gOpening{false};
std::string gReported;

// Holds the opening thread until gLetOpen is set, then fails with a fixed reason or hands over to
// the own clock. gOpenFails is read after the wait, so it must be set before gLetOpen.
bool OpenWhenLet(char* reason, int reasonSize) {
  gOpening = true;
  while (!gLetOpen) std::this_thread::sleep_for(1ms);
  if (gOpenFails) {
    std::snprintf(reason, reasonSize, "no such device");
    return false;
  }
  return kClockAudio.open(reason, reasonSize);
}
void CloseSlow() {
  kClockAudio.close();
}
int SlowFrames() {
  return kClockAudio.bufferFrames();
}
// Its name differs from the own clock's, so a test can see whether the fallback has taken its
// place.
const AudioBackend kSlowAudio = {"slow", OpenWhenLet, CloseSlow, SlowFrames, nullptr, nullptr};

// Whether the seam was open when the failure was told: one woken by the
// telling must find it as it stays.
std::atomic<bool> gOpenWhenReported{false};

void NoteFailure(const char* reason) {
  gReported = reason;
  gOpenWhenReported = AudioIsOpen();
}

struct BackgroundCase {
  const char* what;
  bool fails;
  const AudioBackend* fallback;
  bool pulls;  // the renderer is pulled in the end
  const char* backendAfter;
  // Compared just in the cases that fail, since nothing is told when the device opens.
  bool openWhenTold;
};

TEST_F(Audio, ABackgroundOpenReturnsAtOnceAndFallsBackWhenTheDeviceFails) {
  const BackgroundCase cases[] = {
      {"the device opens", false, nullptr, true, "slow", false},
      {"it fails, the own clock instead", true, &kClockAudio, true, "clock", true},
      {"it fails, nothing instead", true, nullptr, false, "slow", false},
  };
  for (const BackgroundCase& c : cases) {
    ResetAudio();
    ToneRenderer tone;
    // The flags are cleared before the open: a gLetOpen or gOpening left from the case before
    // would let the device open at once, or end the wait below too early.
    gLetOpen = false;
    gOpenFails = c.fails;
    gOpening = false;
    gReported.clear();
    SetAudioBackend(&kSlowAudio);
    SetAudioRenderer(RenderTone, &tone);
    AudioOpenInBackground(c.fallback, NoteFailure);
    // Returned while the device is still opening.
    EXPECT_TRUE(WaitUntil([] { return gOpening.load(); })) << c.what;
    // The seam counts as open from the request on, before the device has answered.
    EXPECT_TRUE(AudioIsOpen()) << c.what;
    AudioWake();  // sound posted meanwhile
    gLetOpen = true;
    if (c.pulls) {
      EXPECT_TRUE(WaitUntil([&] { return tone.frames >= 4800; })) << c.what;
      EXPECT_TRUE(AudioIsOpen()) << c.what;
    } else {
      EXPECT_TRUE(WaitUntil([] { return !AudioIsOpen(); })) << c.what;
      EXPECT_STREQ(AudioFailure(), "no such device") << c.what;
      // Leaves time for a late pull to show up before the calls are counted.
      std::this_thread::sleep_for(20ms);
      EXPECT_EQ(tone.calls, 0) << c.what;
    }
    // A fallback that takes over becomes the current backend; without one the failed backend stays
    // selected.
    EXPECT_STREQ(GetAudioBackend()->name, c.backendAfter) << c.what;
    EXPECT_EQ(gReported, c.fails ? "no such device" : "") << c.what;
    if (c.fails) {
      EXPECT_EQ(gOpenWhenReported.load(), c.openWhenTold) << c.what;
    }
    AudioClose();
    EXPECT_FALSE(AudioIsOpen()) << c.what;
    const long long closedAt = tone.frames;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(tone.frames, closedAt) << c.what << ": pulled after AudioClose";
  }
}

TEST_F(Audio, PullSplitsLongRequestsAndPlaysSilenceWithNoRenderer) {
  // Filled with ones, so a sample that AudioPull left unwritten would show.
  std::vector<float> out(2 * 1000, 1.0f);
  AudioPull(out.data(), 1000);
  for (float sample : out) ASSERT_EQ(sample, 0.0f);

  SetAudioRenderer(RenderTone, &tone_);
  AudioPull(out.data(), 1000);
  // The pull without a renderer did not advance the tone. The calls add up to the 1000 frames
  // asked for, and the tone must run on unbroken from one call to the next.
  EXPECT_EQ(tone_.frames, 1000);
  EXPECT_EQ(tone_.largestCall, kAudioMaxFrames);
  ExpectToneFromStart(out, 0.0f);
}

// The own clock, counting how often the seam opens and closes it.
std::atomic<int> gOpens{0}, gCloses{0};
bool OpenCounted(char* reason, int reasonSize) {
  // Counts the attempt before its outcome is known.
  ++gOpens;
  return kClockAudio.open(reason, reasonSize);
}
void CloseCounted() {
  ++gCloses;
  kClockAudio.close();
}
int CountedFrames() {
  return kClockAudio.bufferFrames();
}
const AudioBackend kCountedClock = {"counted",     OpenCounted, CloseCounted,
                                    CountedFrames, nullptr,     nullptr};

class AudioIdle : public Audio {
 protected:
  void SetUp() override {
    // The base goes first, so its reset cannot undo the backend and renderer chosen here.
    Audio::SetUp();
    gOpens = gCloses = 0;
    SetAudioBackend(&kCountedClock);
    SetAudioRenderer(RenderTone, &tone_);
  }
};

TEST_F(AudioIdle, SilenceClosesTheDeviceAndTheNextSoundOpensIt) {
  tone_.sounding = false;
  SetAudioIdleClose(50);
  ASSERT_TRUE(AudioOpen());
  ASSERT_TRUE(WaitUntil(AudioIsIdle));
  // Idle means that the seam is still open while its device is closed, hence a buffer of 0 frames.
  EXPECT_TRUE(AudioIsOpen());
  EXPECT_EQ(AudioBufferFrames(), 0);
  EXPECT_EQ(gOpens, 1);
  EXPECT_EQ(gCloses, 1);
  const long long idleFrames = tone_.frames;
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(tone_.frames, idleFrames) << "an idle device still pulls";

  // Sound is switched on before the wake; a device reopened to silence could close again.
  tone_.sounding = true;
  AudioWake();
  ASSERT_TRUE(WaitUntil([] { return !AudioIsIdle(); }));
  EXPECT_EQ(AudioBufferFrames(), kAudioMaxFrames);
  ASSERT_TRUE(WaitUntil([&] { return tone_.frames > idleFrames; }));
  // Sound keeps it open past the idle time; wakes while open open nothing.
  for (int i = 0; i < 15; ++i) {
    AudioWake();
    std::this_thread::sleep_for(10ms);
  }
  // No wakes come during this stretch, so it is the sound alone that keeps the device open.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(AudioIsIdle());
  EXPECT_EQ(gOpens, 2);
  EXPECT_EQ(gCloses, 1);

  tone_.sounding = false;
  ASSERT_TRUE(WaitUntil(AudioIsIdle));
  EXPECT_EQ(gCloses, 2);
  // Closing the seam while it is idle ends the idle state too, and the device is not opened again
  // for it.
  AudioClose();
  EXPECT_FALSE(AudioIsOpen());
  EXPECT_FALSE(AudioIsIdle());
  EXPECT_EQ(gOpens, 2);
}

TEST_F(AudioIdle, EveryWakeDuringACloseGetsTheDeviceBack) {
  // Wakes land at every point of the close: whatever the order, the device
  // ends up open after the last one.
  tone_.sounding = false;
  SetAudioIdleClose(1);
  ASSERT_TRUE(AudioOpen());
  for (int round = 0; round < 50; ++round) {
    // The pause grows from 0 to 5.7 milliseconds in steps of 0.3 and starts over every 20 rounds,
    // which moves the wake across the close.
    std::this_thread::sleep_for(std::chrono::microseconds(300 * (round % 20)));
    AudioWake();
    // Read after the wake, so growth beyond it shows a device that is pulling now.
    const long long frames = tone_.frames;
    ASSERT_TRUE(WaitUntil([&] { return tone_.frames > frames; })) << "round " << round;
  }
}

TEST_F(AudioIdle, NoIdleTimeOrARecordingKeepsTheDeviceOpen) {
  TempDir dir;
  tone_.sounding = false;
  ASSERT_TRUE(AudioOpen());
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(gCloses, 0);

  // The recording starts before the idle time is set, so silence cannot close the device in
  // between.
  ASSERT_TRUE(AudioRecordStart("idle.wav", nullptr));
  SetAudioIdleClose(20);
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(gCloses, 0);
  AudioRecordStop();
  ASSERT_TRUE(WaitUntil(AudioIsIdle));
}

TEST_F(Audio, RecordingHoldsEveryRenderedFrame) {
  TempDir dir;
  SetAudioBackend(&kClockAudio);
  SetAudioRenderer(RenderTone, &tone_);
  std::string reason;
  // Recording starts before the open and stops after the close, so the first and last pulls are
  // both in the file and the counts can be compared exactly.
  ASSERT_TRUE(AudioRecordStart("tap.wav", &reason)) << reason;
  EXPECT_TRUE(AudioRecording());
  ASSERT_TRUE(AudioOpen());
  ASSERT_TRUE(WaitUntil([&] { return tone_.frames >= 14400; }));
  AudioClose();
  AudioRecordStop();
  // A second stop must change nothing.
  AudioRecordStop();
  EXPECT_FALSE(AudioRecording());

  WavSound sound;
  ASSERT_TRUE(WavRead("tap.wav", sound, &reason)) << reason;
  EXPECT_EQ(sound.sampleRate, 48000);
  EXPECT_EQ(sound.channels, 2);
  EXPECT_EQ(sound.bitsPerSample, 16);
  EXPECT_EQ(static_cast<long long>(sound.samples.size()), 2 * tone_.frames);
  EXPECT_EQ(AudioRecordedFrames(), tone_.frames);
  EXPECT_EQ(AudioRecordDroppedFrames(), 0);
  // The file holds 16-bit samples, so unlike the float comparisons above this one needs a
  // tolerance for rounding.
  ExpectToneFromStart(sound.samples, 1.5f * kStep);
}

TEST_F(Audio, RecordingThatCannotStartSaysWhy) {
  std::string reason;
  EXPECT_FALSE(AudioRecordStart("/nonexistent-dir/x.wav", &reason));
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_FALSE(AudioRecording());
  // Stopping must also be harmless when no recording ever started.
  AudioRecordStop();
}

}  // namespace
