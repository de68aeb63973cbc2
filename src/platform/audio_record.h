#pragma once
// A recording of everything the renderer sounds (--record-audio): AudioPull
// pushes every block into a lock-free ring, and a writer thread appends the
// ring to a WAV file, so the audio thread never touches the file. The file is
// finished at exit too (AudioRecordStop is registered with atexit), and its
// header is kept up to date, so a killed process leaves a valid file.
#include <string>

// Starts writing the file (ending a recording already running); false with a
// few words of reason when it cannot be created (only a regular file, or a
// new one, is written). When a write fails later (a full disk, the size
// limit), the recording ends there, the file keeps what was written with a
// header that says so, and onFailure is called once, on the writer's thread,
// with the reason.
bool AudioRecordStart(const char* path, std::string* reason,
                      void (*onFailure)(const char* reason) = nullptr);
// Writes what the ring still holds and finishes the file. Harmless when no
// recording runs; the exit path calls it.
void AudioRecordStop();
bool AudioRecording();
// True once a write of the recording failed.
bool AudioRecordFailed();
// Frames in the file so far, and frames lost because the writer fell behind
// or the file could not take them.
long long AudioRecordedFrames();
long long AudioRecordDroppedFrames();

// The audio thread's side (AudioPull): copies the frames into the ring.
void AudioRecordPush(const float* stereoInterleaved, int frames);
