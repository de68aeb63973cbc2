#pragma once
// The sound device: a renderer registered by the caller is pulled for
// interleaved stereo float frames at 48,000 Hz, at most 256 frames a call, on
// the backend's own thread. Backends: SDL2's audio (in sdl/), a clock of its
// own that pulls at real time with no device (for recordings), and none.
//
// Idle policy: an open device wakes at every buffer also while it plays
// silence, so after a set time of silence the device is closed, and AudioWake
// (the next sound) opens it again. Opening and closing after AudioOpen run on
// a control thread of the seam; the program's thread only sets atomics and
// rings it, and never waits for the audio thread except in AudioClose.

constexpr int kAudioSampleRate = 48000;
constexpr int kAudioChannels = 2;
constexpr int kAudioMaxFrames = 256;
// Below half a 16-bit step: silence for the idle policy.
constexpr float kAudioSilence = 1.0f / 65536;

// Runs on the audio thread: fills `frames` stereo frames (1..kAudioMaxFrames).
using AudioRenderer = void (*)(void* context, float* stereoInterleaved, int frames);

struct AudioBackend {
  const char* name;
  // Opens the device and starts pulling AudioPull with buffers of at most
  // kAudioMaxFrames; false with a one-line reason (at most reasonSize bytes).
  bool (*open)(char* reason, int reasonSize);
  // Stops pulling and closes the device; AudioPull is not running after it.
  void (*close)();
  // Frames of the buffer the open device obtained.
  int (*bufferFrames)();
  // Ends what the first open set up (called by AudioClose); may be null.
  void (*shutdown)();
  // The system's driver the device plays through (SDL's audio driver), while
  // the backend is set up; may be null, and may return null.
  const char* (*driver)();
};

void SetAudioBackend(const AudioBackend* backend);  // nullptr: kNoAudio
const AudioBackend* GetAudioBackend();

// Set while closed. A null renderer plays silence.
void SetAudioRenderer(AudioRenderer render, void* context);

// Opens the backend's device. False when there is none, with a one-line
// reason in AudioFailure(); never fatal, the program goes on silent.
bool AudioOpen();
// The same on the seam's control thread, returning at once: nobody waits for
// a device that is slow to open (a sound server, a driver probed in vain).
// AudioIsOpen is true from the call; sound posted meanwhile plays once the
// device pulls. When the device cannot be opened, onFailure (if any) is
// called on that thread with the reason, and fallback (if any; it must
// always open, as kClockAudio does) is opened instead; with no fallback the
// seam is left as a failed AudioOpen leaves it.
void AudioOpenInBackground(const AudioBackend* fallback, void (*onFailure)(const char* reason));
// Closes the device and the control thread; waits for both. Harmless when
// closed.
void AudioClose();
// True from a successful AudioOpen to AudioClose, also while idle.
bool AudioIsOpen();
// True while the device is closed for silence (or could not be opened again).
bool AudioIsIdle();
// The obtained buffer's frames; 0 while no device is open.
int AudioBufferFrames();
// Why the last open failed ("" after a success).
const char* AudioFailure();
// The driver of the backend in use, "" when it names none.
const char* AudioDriver();

// Closes the device after `milliseconds` of silence; 0 (the default) keeps it
// open. Suspended while a recording runs, which must keep real time.
void SetAudioIdleClose(int milliseconds);
// The next sound is coming: opens an idle device again. Lock-free; call it
// after handing the renderer its work, from any thread but the audio thread.
void AudioWake();

// Called by backends on their audio thread: renders `frames` (any count)
// through the renderer, mirrors them into a running recording and measures
// silence for the idle policy.
void AudioPull(float* stereoInterleaved, int frames);

// Closes and forgets backend, renderer and idle time.
void ResetAudio();

// Opens nothing: AudioOpen fails with "audio is off".
extern const AudioBackend kNoAudio;
// A thread of its own calls the renderer at real time in kAudioMaxFrames
// blocks and plays nothing: recordings with no device. Always opens.
extern const AudioBackend kClockAudio;
