#pragma once
// A recording of everything the renderer sounds (--record-audio): AudioPull
// pushes every block into a lock-free ring, and a writer thread appends the
// ring to a WAV file, so the audio thread never touches the file. The file is
// finished at exit too (AudioRecordStop is registered with atexit), and its
// header is kept up to date, so a killed process leaves a valid file.
#include <string>

// Starts writing the file (ending a recording already running); false with a
// one-line reason when it cannot be created.
bool AudioRecordStart(const char* path, std::string* reason);
// Writes what the ring still holds and finishes the file. Harmless when no
// recording runs; the exit path calls it.
void AudioRecordStop();
bool AudioRecording();
// Frames in the file so far, and frames lost because the writer fell behind
// or the file could not take them.
long long AudioRecordedFrames();
long long AudioRecordDroppedFrames();

// The audio thread's side (AudioPull): copies the frames into the ring.
void AudioRecordPush(const float* stereoInterleaved, int frames);
