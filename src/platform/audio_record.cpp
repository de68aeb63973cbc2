/*
 * Hands audio frames from the audio thread to a file through a ring in one global state.
 * AudioRecordStart resets that state and launches the writer, AudioRecordPush fills the ring, and
 * RunWriter empties it through DrainRing, sleeping 20 ms between drains. AudioRecordStop shuts
 * things down in order: pushes first, then the writer, then the file.
 */
#include "platform/audio_record.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "platform/audio.h"
#include "platform/wav_file.h"

namespace {

// 2.7 s of stereo frames: the writer drains it every kDrainInterval.
constexpr uint32_t kRingFrames = 1u << 17;
constexpr auto kDrainInterval = std::chrono::milliseconds(20);
constexpr int kWriteFrames = 4096;

struct RecordState {
  WavFile file;
  float ring[kRingFrames * kAudioChannels];
  std::thread writer;
  std::atomic<bool> active{false};   // pushes are taken
  std::atomic<bool> pushing{false};  // the audio thread is inside a push
  std::atomic<bool> stopping{false};
  // Single producer (the audio thread), single consumer (the writer); the
  // counters run free and wrap, their difference is the fill.
  std::atomic<uint32_t> writeFrame{0};
  std::atomic<uint32_t> readFrame{0};
  std::atomic<long long> recorded{0};
  std::atomic<long long> dropped{0};
  std::atomic<bool> failed{false};
  void (*onFailure)(const char* reason) = nullptr;
  bool exitHookInstalled = false;
};

RecordState gRecord;

// Appends the ring's frames to the file; the writer's side.
void DrainRing() {
  // The acquire pairs with the release store at the end of AudioRecordPush, so the samples of
  // every frame before end are visible here.
  const uint32_t end = gRecord.writeFrame.load(std::memory_order_acquire);
  uint32_t at = gRecord.readFrame.load(std::memory_order_relaxed);
  while (at != end) {
    const uint32_t offset = at % kRingFrames;
    uint32_t count = end - at;
    // A run stops at the end of the array: with at = 131000 and end = 131200, 72 frames go out
    // first, then 128 from offset 0.
    if (count > kRingFrames - offset) count = kRingFrames - offset;
    if (count > static_cast<uint32_t>(kWriteFrames)) count = kWriteFrames;
    if (gRecord.failed) {
      gRecord.dropped += count;
    } else if (WavAppend(gRecord.file, &gRecord.ring[offset * kAudioChannels],
                         static_cast<int>(count))) {
      gRecord.recorded += count;
    } else {
      // Nothing more is taken; the file ends with what it holds.
      gRecord.active = false;
      gRecord.failed = true;
      gRecord.dropped += count;
      gRecord.recorded = gRecord.file.frames;
      if (gRecord.onFailure) gRecord.onFailure(gRecord.file.failure.c_str());
    }
    at += count;
    // Stored after the append is done with the samples, as this hands the slots back to the
    // producer. It advances after a failure too.
    gRecord.readFrame.store(at, std::memory_order_release);
  }
}

void RunWriter() {
  while (!gRecord.stopping.load()) {
    DrainRing();
    std::this_thread::sleep_for(kDrainInterval);
  }
  DrainRing();
}

}  // namespace

bool AudioRecordStart(const char* path, std::string* reason,
                      void (*onFailure)(const char* reason)) {
  AudioRecordStop();
  if (!WavCreate(gRecord.file, path, reason)) return false;
  gRecord.failed = false;
  gRecord.onFailure = onFailure;
  gRecord.writeFrame = 0;
  gRecord.readFrame = 0;
  gRecord.recorded = 0;
  gRecord.dropped = 0;
  gRecord.stopping = false;
  gRecord.writer = std::thread(RunWriter);
  if (!gRecord.exitHookInstalled) {
    std::atexit(AudioRecordStop);
    gRecord.exitHookInstalled = true;
  }
  // Set last, so that no push touches the counters while they are reset.
  gRecord.active = true;
  return true;
}

void AudioRecordStop() {
  // Tests the thread, not active: after a failed write active is already false, yet the writer
  // must still be joined and the file closed.
  if (!gRecord.writer.joinable()) return;
  gRecord.active = false;
  // A push that saw the recording active finishes within microseconds.
  while (gRecord.pushing.load()) std::this_thread::yield();
  gRecord.stopping = true;
  gRecord.writer.join();
  WavClose(gRecord.file);
}

bool AudioRecording() {
  return gRecord.active.load(std::memory_order_relaxed);
}

bool AudioRecordFailed() {
  return gRecord.failed.load();
}

long long AudioRecordedFrames() {
  return gRecord.recorded.load();
}

long long AudioRecordDroppedFrames() {
  return gRecord.dropped.load();
}

void AudioRecordPush(const float* stereoInterleaved, int frames) {
  if (!gRecord.active.load(std::memory_order_relaxed)) return;
  gRecord.pushing = true;
  // Second look, after pushing is set: either this sees active cleared, or AudioRecordStop sees
  // pushing and waits. Both sides need the default sequentially consistent order for that.
  if (!gRecord.active.load()) {
    gRecord.pushing = false;
    return;
  }
  const uint32_t at = gRecord.writeFrame.load(std::memory_order_relaxed);
  // The unsigned subtraction holds across the wrap: writeFrame 5 and readFrame 4294967290 give a
  // fill of 11.
  const uint32_t free = kRingFrames - (at - gRecord.readFrame.load(std::memory_order_acquire));
  uint32_t count = static_cast<uint32_t>(frames);
  if (count > free) {
    gRecord.dropped.fetch_add(count - free, std::memory_order_relaxed);
    count = free;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t slot = (at + i) % kRingFrames;
    gRecord.ring[slot * kAudioChannels] = stereoInterleaved[i * kAudioChannels];
    gRecord.ring[slot * kAudioChannels + 1] = stereoInterleaved[i * kAudioChannels + 1];
  }
  gRecord.writeFrame.store(at + count, std::memory_order_release);
  gRecord.pushing.store(false);
}
