// A recording killed on POSIX: a child process records the tone until a
// SIGTERM ends it, with its handler or on the spot; the file stays valid.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "driver/sound_checks.h"
#include "driver/temp_dir.h"
#include "platform/audio.h"
#include "platform/audio_record.h"
#include "platform/tone_renderer.h"
#include "platform/wav_file.h"

namespace {

// A child process records the tone on the own clock until a SIGTERM ends it.
volatile sig_atomic_t gTerminated = 0;

[[noreturn]] void RecordUntilTerminated(const char* path, bool handleSignal, int readyFd) {
  if (handleSignal) signal(SIGTERM, [](int) { gTerminated = 1; });
  static ToneRenderer tone;
  SetAudioBackend(&kClockAudio);
  SetAudioRenderer(RenderTone, &tone);
  if (!AudioRecordStart(path, nullptr) || !AudioOpen()) _exit(2);
  if (write(readyFd, "r", 1) != 1) _exit(2);
  for (int i = 0; i < 2000 && !gTerminated; ++i) usleep(10000);
  if (!gTerminated) _exit(3);
  std::exit(0);  // like the program's quit: the exit path finishes the file
}

struct KillCase {
  bool handled;
  const char* what;
};

TEST(AudioRecordKilled, FileIsValidAfterSigterm) {
  const KillCase cases[] = {
      {true, "SIGTERM handled, the exit path runs"},
      {false, "SIGTERM ends the process on the spot"},
  };
  for (const KillCase& c : cases) {
    TempDir dir;
    const std::string path = dir.path() + "/killed.wav";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      RecordUntilTerminated(path.c_str(), c.handled, ready[1]);
    }
    close(ready[1]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1) << c.what;
    close(ready[0]);
    // A quarter of a second in the file, then the signal.
    struct stat info = {};
    EXPECT_TRUE(WaitUntil([&] {
      return stat(path.c_str(), &info) == 0 && info.st_size > 44 + 12000 * 4;
    })) << c.what;
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.handled) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << " " << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << c.what << " " << status;
    }

    const Bytes bytes = ReadFileBytes(path);
    const WavLayout w = ParseWav(bytes);
    ASSERT_TRUE(w.ok) << c.what;
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.sampleRate, 48000u);
    EXPECT_EQ(w.bitsPerSample, 16);
    EXPECT_EQ(w.dataSize % 4, 0u);
    EXPECT_GE(w.dataSize, 12000u * 4) << c.what;
    if (c.handled) {
      // Finished: the header counts every byte.
      EXPECT_EQ(w.dataOffset + w.dataSize, bytes.size()) << c.what;
      EXPECT_EQ(w.riffSize, bytes.size() - 8) << c.what;
    } else {
      // Cut off: at most the last append is beyond what the header counts.
      EXPECT_LE(w.dataOffset + w.dataSize, bytes.size()) << c.what;
      EXPECT_LE(w.riffSize, bytes.size() - 8) << c.what;
    }
    WavSound sound;
    std::string reason;
    ASSERT_TRUE(WavRead(path.c_str(), sound, &reason)) << reason;
    EXPECT_EQ(sound.samples.size(), w.dataSize / 2u);
    ExpectToneFromStart(sound.samples, 1.5f * kStep);
  }
}

}  // namespace
