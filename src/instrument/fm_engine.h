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
constexpr int kFmEngineVersion = 3;
constexpr int kFmDefaultSampleRate = 48000;
constexpr int kFmPolyphony = 20;    // a further note steals the oldest released, else the oldest
constexpr int kFmBlockFrames = 32;  // envelopes and LFOs step once per block, gains ramp between
constexpr double kFmStealFadeSeconds = 0.006;  // a raised cosine, plus at most a block
constexpr double kFmShortestNoteSeconds =
    0.010;                                  // a note off waits for the attack, this long at most
constexpr double kFmOutputPeak = 0.25;      // one note at full level and velocity 127
constexpr double kFmRenderMaxSeconds = 10;  // FmRenderNote cuts here
constexpr int kFmRenderVelocity = 100;
// Levels, pan and the modulator's LEVEL change along a raised cosine this
// long; a change of FORM, FREQ/COARSE or oversampling crossfades over it.
constexpr double kFmGlideSeconds = 0.004;

// The controllers a channel takes (kController events), as a keyboard and
// a host send them; a channel powers on at these values.
enum FmControllerNumber : uint8_t {
  kFmModulationWheel = 1,  // vibrato depth: 0 the voice's own, 127 kFmWheelVibratoCents
  kFmDataEntry = 6,        // the selected parameter: RPN 0, the bend range in semitones
  kFmVolume = 7,           // gain (value / 127)^2
  kFmPan = 10,             // 0 left, 64 centre, 127 right: constant power
  kFmExpression = 11,      // gain (value / 127)^2, on top of volume
  kFmDataEntryFine = 38,   // RPN 0: the bend range's cents
  kFmSustainPedal = 64,    // 64 and up: down
  kFmNrpnFine = 98,
  kFmNrpnCoarse = 99,  // an NRPN deselects the RPN
  kFmRpnFine = 100,
  kFmRpnCoarse = 101,
  kFmResetControllers = 121,  // bend, wheel, expression, pedal, RPN; not volume, pan, range
};
constexpr int kFmDefaultBendSemitones = 2;
constexpr int kFmMaxBendSemitones = 24;
constexpr double kFmWheelVibratoCents = 50;  // peak swing with the wheel full up
constexpr int kFmDefaultVolume = 127;
constexpr int kFmDefaultExpression = 127;
constexpr int kFmCentrePan = 64;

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
// Audio thread: renders frames of interleaved stereo (left, right), each
// sample within -1..1, taking each event posted before the call at its
// frame, heard FmLatencyFrames later. A note at the centre sounds the same
// on both sides, at the level it had on each before pan; hard left it is
// 3 dB louder on the left and silent on the right. Allocates nothing.
void FmRender(FmEngine& engine, float* stereo, int frames);
// A note or its tail sounds, or an event is waiting: the caller keeps the
// device open.
bool FmSounding(const FmEngine& engine);
// The notes that sounded at the end of the last buffer rendered.
int FmSoundingNotes(const FmEngine& engine);
// Frames from an event to its sound: the limiter's look-ahead and the
// oversampling's filters. Fixed from FmStart on; what a host is told.
int FmLatencyFrames(const FmEngine& engine);

// Offline: the voice alone holding note for holdSeconds at kFmRenderVelocity
// and then released, until it falls silent or kFmRenderMaxSeconds or
// maxFrames, from the note's start (the latency left out). Restarts the
// engine. Returns the frames written.
int FmRenderNote(FmEngine& engine, int sampleRate, const uint8_t voice[kFmVoiceBytes], int note,
                 double holdSeconds, float* stereo, int maxFrames);
// The most frames FmRenderNote can write at that rate.
int FmRenderMaxFrames(int sampleRate);
