#pragma once
// The FM engine's own records: its notes, their operators and envelopes, the
// voice memories. Only the engine includes this; callers hold an FmEngine
// through fm_engine.h.
#include <atomic>
#include <cstdint>

#include "instrument/fm_engine.h"
#include "instrument/fm_event_queue.h"
#include "instrument/fm_output.h"
#include "instrument/fm_voice_params.h"

constexpr int kFmSineBits = 12;
constexpr int kFmSineSize = 1 << kFmSineBits;
constexpr int kFmOversamplingSteps = 3;  // a note renders at 1, 2 or 4 times the rate
// Frames the notes at the output rate and at twice it wait, so that every
// rate reaches the output in step with the notes at four times it (the
// half-band filters' delays: 4 + 8 frames).
constexpr int kFmDirectDelay = 12;
constexpr int kFmTwiceDelay = 8;         // samples at twice the rate
constexpr int kFmMaxGlideFrames = 2048;  // 4 ms up to 512 kHz

enum class FmStage : uint8_t { kAttack, kDecay1, kDecay2, kRelease, kDone };

struct FmEnvelope {
  FmStage stage;
  float amplitude;                            // during the attack, linear
  float dB;                                   // after it: attenuation from full level
  float attackStep;                           // amplitude per sample
  float decay1Step, decay2Step, releaseStep;  // dB per sample
  float sustainDb;
};

struct FmOperator {
  FmEnvelope envelope;
  double baseIncrement;       // phase per output sample before vibrato; 2^32 is a cycle
  uint32_t phase, increment;  // increment: per sample of the note's own rate
  double ratio;               // FREQ and COARSE
  float fixedGain;  // LEVEL and key scaling; the carrier's also velocity, global LEVEL, output
  float gain;       // envelope and tremolo now; ramps to the block's target
  bool ampmod;
  uint8_t form;
};

// A level on its way to a new value along a raised cosine, from where it was.
struct FmGlide {
  float from, to;
  int32_t at;  // frames into the move; at its end or beyond: at `to`
};

// What a channel's controllers set.
struct FmChannel {
  int16_t bend;                      // -8192 .. 8191
  uint8_t bendSemitones, bendCents;  // RPN 0
  uint8_t rpn[2];                    // the parameter number selected (MSB, LSB); 127 127: none
  uint8_t modulation, volume, expression, pan;
  bool pedal;        // sustain
  float bendFactor;  // of every frequency
  float gain[2];     // volume, expression and pan: left and right
};

struct FmNoteRequest {
  uint8_t channel, note, velocity, memory;
  uint8_t count;  // note ons of its key not yet let go; 0: released
  FmVoiceFields voice;
};

struct FmSlot {
  bool active, held, fading, hasNext, releasePending;
  bool sustained;  // let go while the pedal is down: sounds until it is up
  bool ghost;      // the old sound of a note crossfading into its new one
  bool rechoose;   // its voice or pitch changed: the oversampling is decided again
  uint8_t channel, note, velocity, memory;
  uint8_t count;     // note ons of the key not yet let go
  uint8_t shift;     // renders at 2^shift times the output rate
  uint8_t feedback;  // FEEDBACK
  uint64_t startOrder, releaseOrder;
  int64_t age;  // output samples since the note started
  FmOperator op[kFmOperators];
  // The modulator's wave times its envelope feeds back into its phase at
  // any LEVEL; its LEVEL scales only what reaches the carrier.
  float modulationScale, feedbackScale;  // to phase
  float feedbackNow;                     // where the last block ended; it glides to the above
  FmGlide modulation;                    // the modulator's LEVEL on its way, to phase
  FmGlide side[2];                       // the carrier's level on each side on its way
  float last1, last2;                    // the modulator's last two outputs
  // An oversampled note's last outputs, 2 (or 4) samples for one of the
  // output's: it feeds back their mean, as a note at the output rate does.
  float recent[2 << (kFmOversamplingSteps - 1)];
  uint8_t recentAt;
  bool vibrato;
  int64_t vibratoDelay, vibratoFade;  // samples
  uint8_t tremolo;
  float fade;          // 1 until stolen, then down to 0; after a crossfade up from 0
  float fadeStep;      // per frame
  FmNoteRequest next;  // starts here when the fade ends
};

struct FmSinePoint {
  float value, slope;  // slope: to the next point
};

struct FmMemory {
  bool filled;
  FmVoiceFields voice;
};

struct FmEngine {
  int sampleRate;
  FmEventQueue queue;
  FmSinePoint sine[kFmSineSize];
  FmMemory memories[kFmMemories];
  int8_t channelMemory[kFmChannels];  // -1: a program that plays nothing
  FmSlot slots[kFmPolyphony];
  uint64_t order;
  double vibratoPhase, tremoloPhase;  // in cycles
  FmChannel channels[kFmChannels];
  int glideFrames;
  float glideCurve[kFmMaxGlideFrames];  // a raised cosine from 0 to 1 over glideFrames
  // This block's, sample by sample: the modulator's gain, its LEVEL to
  // phase, the carrier's gain on the left and on the right.
  float gains[kFmPolyphony][4][kFmBlockFrames];
  float mix[2][kFmBlockFrames];
  float mix2[2][2 * kFmBlockFrames], mix4[2][4 * kFmBlockFrames];  // the oversampled notes
  float directHistory[2][kFmDirectDelay], twiceHistory[2][kFmTwiceDelay];
  int twiceHeld;  // samples at twice the rate a note may still hold in that delay
  FmDecimator down4[2], down2[2];
  FmOutputStage output;
  std::atomic<int> sounding;  // slots that sound (a crossfade's old sound too)
  std::atomic<int> notes;     // notes
  std::atomic<bool> tail;     // no note, but the output stage's tail still dies away
};
