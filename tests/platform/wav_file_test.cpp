/*
 * Tests writing and reading of WAV files. WavCreate, WavAppend and WavClose turn interleaved float
 * samples into 16-bit stereo at 48000 Hz, and WavRead turns a file back into floats. The header is
 * checked on the file's bytes with ParseWav, so a mistake shared by writer and reader would still
 * show. Counts passed to WavAppend are frames, two floats each.
 */
#include "platform/wav_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driver/sound_checks.h"
#include "driver/temp_dir.h"

namespace {

constexpr float kStep = 1.0f / 32768;  // one 16-bit step

// Samples across the range, both signs, the extremes and values between steps.
std::vector<float> TestFrames(int frames) {
  // Each frame is a pair: a sine on the left and a ramp from -1 to 1 on the right. The ramp
  // divides by frames - 1, so at least two frames are needed.
  std::vector<float> samples;
  for (int i = 0; i < frames; ++i) {
    samples.push_back(static_cast<float>(std::sin(i * 0.01)));
    samples.push_back(-1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(frames - 1));
  }
  return samples;
}

void ExpectHeader(const Bytes& bytes, uint32_t frames) {
  const WavLayout w = ParseWav(bytes);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.formatTag, 1);  // integer PCM
  EXPECT_EQ(w.channels, 2);
  EXPECT_EQ(w.sampleRate, 48000u);
  EXPECT_EQ(w.bitsPerSample, 16);
  EXPECT_EQ(w.blockAlign, 4);
  EXPECT_EQ(w.byteRate, 48000u * 4);
  // A frame takes two channels of two bytes, so 3000 frames make 12000 bytes.
  EXPECT_EQ(w.dataSize, frames * 4);
  EXPECT_EQ(w.dataOffset + w.dataSize, bytes.size());
  // The RIFF size leaves out the first 8 bytes, the tag and the size field itself.
  EXPECT_EQ(w.riffSize, bytes.size() - 8);
}

TEST(WavFile, RoundTripKeepsSamplesWithinOneStep) {
  TempDir dir;
  const std::vector<float> written = TestFrames(3000);
  WavFile file;
  std::string reason;
  ASSERT_TRUE(WavCreate(file, "round.wav", &reason)) << reason;
  // Appends of different lengths, one of them empty.
  EXPECT_TRUE(WavAppend(file, written.data(), 1000));
  // An empty append succeeds and adds no frames.
  EXPECT_TRUE(WavAppend(file, written.data() + 2000, 0));
  // The offset counts floats, so frame 1000 is at 2000. The two appends have to join without a
  // gap.
  EXPECT_TRUE(WavAppend(file, written.data() + 2000, 2000));
  EXPECT_EQ(file.frames, 3000);
  WavClose(file);
  ExpectHeader(ReadFileBytes("round.wav"), 3000);

  WavSound sound;
  ASSERT_TRUE(WavRead("round.wav", sound, &reason)) << reason;
  EXPECT_EQ(sound.sampleRate, 48000);
  EXPECT_EQ(sound.channels, 2);
  EXPECT_EQ(sound.bitsPerSample, 16);
  ASSERT_EQ(sound.samples.size(), written.size());
  // Rounding alone can cost half a step, and 1.0 has no exact 16-bit value: the highest is 32767,
  // one step short of 32768.
  for (size_t i = 0; i < written.size(); ++i)
    ASSERT_NEAR(sound.samples[i], written[i], 1.5f * kStep) << "sample " << i;
}

TEST(WavFile, SamplesPastFullScaleClipInsteadOfWrapping) {
  TempDir dir;
  // Scaled to 16 bits, 1.5 is about 49150; with the upper bits simply dropped it would read back
  // as about -0.5.
  const float loud[] = {1.5f, -1.5f, 8.0f, -8.0f};
  WavFile file;
  ASSERT_TRUE(WavCreate(file, "loud.wav", nullptr));
  WavAppend(file, loud, 2);
  WavClose(file);
  WavSound sound;
  ASSERT_TRUE(WavRead("loud.wav", sound, nullptr));
  ASSERT_EQ(sound.samples.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(sound.samples[i], loud[i] > 0 ? 1 : -1, 2 * kStep);
}

// What a kill leaves behind: the header counts every append already made.
TEST(WavFile, HeaderIsCurrentAfterEveryAppendBeforeClose) {
  TempDir dir;
  const std::vector<float> samples = TestFrames(500);
  WavFile file;
  ASSERT_TRUE(WavCreate(file, "open.wav", nullptr));
  for (uint32_t appended = 100; appended <= 500; appended += 100) {
    WavAppend(file, samples.data() + (appended - 100) * 2, 100);
    // The file is read while the writer still holds it open, so samples and header must both have
    // reached it and not wait in a buffer.
    ExpectHeader(ReadFileBytes("open.wav"), appended);
  }
  WavClose(file);
}

TEST(WavFile, CloseTwiceAndAppendAfterCloseAreHarmless) {
  TempDir dir;
  const float frame[] = {0.25f, -0.25f};
  WavFile file;
  WavClose(file);  // never opened
  ASSERT_TRUE(WavCreate(file, "twice.wav", nullptr));
  EXPECT_TRUE(WavAppend(file, frame, 1));
  WavClose(file);
  WavClose(file);
  EXPECT_FALSE(WavAppend(file, frame, 1));
  // Neither the second close nor the refused append may have changed the file.
  ExpectHeader(ReadFileBytes("twice.wav"), 1);
}

// A file that cannot be created says why, and the caller names it: the
// reason holds no path. A file that cannot be read names itself.
TEST(WavFile, FailuresGiveOneLineOfReason) {
  TempDir dir;
  WriteFileBytes("not.wav", Bytes(100, 'x'));
  std::string reason;
  WavFile file;
  EXPECT_FALSE(WavCreate(file, "missing/out.wav", &reason));
  // A failed create leaves no handle behind.
  EXPECT_EQ(file.handle, nullptr);
  EXPECT_EQ(reason, "No such file or directory");
  WavSound sound;
  for (const char* path : {"not.wav", "absent.wav"}) {
    reason.clear();
    EXPECT_FALSE(WavRead(path, sound, &reason)) << path;
    // rfind with position 0 asks whether the reason begins with the path and a colon.
    EXPECT_EQ(reason.rfind(std::string(path) + ": ", 0), 0u) << reason;
  }
}

}  // namespace
