#pragma once
// The built-in instrument's sound: a two-operator FM synthesizer. The
// modulator phase-modulates the carrier and feeds its own output back into
// its phase; each operator has its envelope, key scaling and LFO switch.
// Five voice memories, a program per MIDI channel, kFmPolyphony notes at
// once. Pure computation: the caller brings the audio device and the clock.
//
// Threads: FmPost from one producer thread; FmRender from one audio thread;
// FmSounding from either. FmStart and FmRenderNote while nothing renders.
#include <cstdint>
#include <memory>

#include "instrument/fm_event_queue.h"
#include "instrument/fm_voice_params.h"

// Raised whenever a voice renders differently, so that what was measured
// from renderings of an older engine is measured again.
constexpr int kFmEngineVersion = 2;
constexpr int kFmDefaultSampleRate = 48000;
constexpr int kFmPolyphony = 20;    // a further note steals the oldest released, else the oldest
constexpr int kFmBlockFrames = 32;  // envelopes and LFOs step once per block, gains ramp between
constexpr double kFmStealFadeSeconds = 0.006;  // a raised cosine, plus at most a block
constexpr double kFmShortestNoteSeconds =
    0.010;                                  // a note off waits for the attack, this long at most
constexpr double kFmOutputPeak = 0.25;      // one note at full level and velocity 127
constexpr double kFmRenderMaxSeconds = 10;  // FmRenderNote cuts here
constexpr int kFmRenderVelocity = 100;

// The engine's state: fixed voices, allocated whole by MakeFmEngine, so
// that nothing allocates once it has started. Its records are the engine's
// own (fm_engine_internal.h).
struct FmEngine;
struct FmEngineFree {
  void operator()(FmEngine* engine) const;
};
using FmEngineHandle = std::unique_ptr<FmEngine, FmEngineFree>;
// Not started yet: FmStart comes first.
FmEngineHandle MakeFmEngine();

// Power-on: memories empty (a note on an empty memory plays nothing), every
// channel on memory 0, no note, the LFOs at phase 0.
void FmStart(FmEngine& engine, int sampleRate = kFmDefaultSampleRate);
// Producer thread; never waits. False when the queue is full (the event is dropped).
bool FmPost(FmEngine& engine, const FmEvent& event);
// Audio thread: renders frames of interleaved stereo (both sides alike),
// each sample within -1..1, taking each event posted before the call at its
// frame. Allocates nothing.
void FmRender(FmEngine& engine, float* stereo, int frames);
// A note or its tail sounds, or an event is waiting: the caller keeps the
// device open.
bool FmSounding(const FmEngine& engine);
// The notes that sounded at the end of the last buffer rendered.
int FmSoundingNotes(const FmEngine& engine);

// Offline: the voice alone holding note for holdSeconds at kFmRenderVelocity
// and then released, until it falls silent or kFmRenderMaxSeconds or
// maxFrames. Restarts the engine. Returns the frames written.
int FmRenderNote(FmEngine& engine, int sampleRate, const uint8_t voice[kFmVoiceBytes], int note,
                 double holdSeconds, float* stereo, int maxFrames);
// The most frames FmRenderNote can write at that rate.
int FmRenderMaxFrames(int sampleRate);
