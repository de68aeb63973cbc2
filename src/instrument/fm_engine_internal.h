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
  float fixedGain;  // LEVEL and key scaling; the carrier's also velocity, global LEVEL, output
  float gain;       // envelope and tremolo now; ramps to the block's target
  bool ampmod;
  uint8_t form;
};

struct FmNoteRequest {
  uint8_t channel, note, velocity, memory;
  uint8_t count;  // note ons of its key not yet let go; 0: released
  FmVoiceFields voice;
};

struct FmSlot {
  bool active, held, fading, hasNext, releasePending;
  uint8_t channel, note, velocity, memory;
  uint8_t count;  // note ons of the key not yet let go
  uint8_t shift;  // renders at 2^shift times the output rate
  uint64_t startOrder, releaseOrder;
  int64_t age;  // output samples since the note started
  FmOperator op[kFmOperators];
  // The modulator's wave times its envelope feeds back into its phase at
  // any LEVEL; its LEVEL scales only what reaches the carrier.
  float modulationScale, feedbackScale;  // to phase
  float modulationNow, feedbackNow;      // where the last block ended; they glide to the above
  float last1, last2;                    // the modulator's last two outputs
  // An oversampled note's last outputs, 2 (or 4) samples for one of the
  // output's: it feeds back their mean, as a note at the output rate does.
  float recent[2 << (kFmOversamplingSteps - 1)];
  uint8_t recentAt;
  bool vibrato;
  int64_t vibratoDelay, vibratoFade;  // samples
  uint8_t tremolo;
  float fade;          // 1 until stolen, then down to 0
  float level;         // the carrier's fixed gain and fade where the last block ended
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
  double vibratoPhase, tremoloPhase;                        // in cycles
  float gains[kFmPolyphony][kFmOperators][kFmBlockFrames];  // this block's, sample by sample
  float mix[kFmBlockFrames];
  float mix2[2 * kFmBlockFrames], mix4[4 * kFmBlockFrames];  // the oversampled notes
  FmDecimator down4, down2;
  FmOutputStage output;
  std::atomic<int> sounding;  // notes
  std::atomic<bool> tail;     // no note, but the output stage's tail still dies away
};
