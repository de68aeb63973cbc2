#include "instrument/fm_engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "instrument/fm_engine_internal.h"

namespace {

constexpr double kPhaseCycle = 4294967296.0;  // 2^32: a uint32 phase wraps once per cycle
constexpr int kFractionBits = 32 - kFmSineBits;
constexpr float kFraction = 1.0f / (1u << kFractionBits);
// dB to a power of two: 10^(dB / 20) = 2^(dB * this).
constexpr float kLog2Of10Over20 = 0.16609640f;
constexpr int kTremoloDepths = 4;

double NoteHz(int note) {
  return 440.0 * std::exp2((note - 69) / 12.0);
}

float DbToGain(double dB) {
  return std::exp2(static_cast<float>(dB) * kLog2Of10Over20);
}

void ResetSlot(FmSlot& slot) {
  slot = FmSlot{};
}

// ---- Rendering -------------------------------------------------------------

[[gnu::always_inline]] inline float LookUpSine(const FmSinePoint* sine, uint32_t phase) {
  const FmSinePoint& p = sine[phase >> kFractionBits];
  const float fraction = static_cast<float>(phase & ((1u << kFractionBits) - 1)) * kFraction;
  return p.value + fraction * p.slope;
}

// The four FORMs of the waveform graph.
[[gnu::always_inline]] inline float ShapeWave(float s, uint8_t form) {
  switch (form) {
    case 0:
      return s;
    case 1:
      return s * s * s;
    case 2:
      return s > 0 ? s : 0.0f;
    default:
      return s > 0 ? s * s * s : 0.0f;
  }
}

inline uint32_t PhaseOffset(float phaseUnits) {
  return static_cast<uint32_t>(static_cast<int64_t>(phaseUnits));
}

float EnvelopeGain(const FmEnvelope& e) {
  switch (e.stage) {
    case FmStage::kAttack:
      return e.amplitude;
    case FmStage::kDone:
      return 0;
    default:
      return std::exp2(-e.dB * kLog2Of10Over20);
  }
}

// Advances the envelope by frames samples, across as many segments as it
// passes. Returns the gain at the end.
float AdvanceEnvelope(FmEnvelope& e, int frames) {
  float left = static_cast<float>(frames);
  while (left > 0) {
    switch (e.stage) {
      case FmStage::kAttack: {
        const float need = (1.0f - e.amplitude) / e.attackStep;
        if (need > left) {
          e.amplitude += left * e.attackStep;
          left = 0;
        } else {
          e.amplitude = 1;
          e.dB = 0;
          e.stage = FmStage::kDecay1;
          left -= need;
        }
        break;
      }
      case FmStage::kDecay1: {
        const float need = (e.sustainDb - e.dB) / e.decay1Step;
        if (need > left) {
          e.dB += left * e.decay1Step;
          left = 0;
        } else {
          e.dB = e.sustainDb;
          e.stage = FmStage::kDecay2;
          left -= need;
        }
        break;
      }
      case FmStage::kDecay2:
      case FmStage::kRelease: {
        e.dB += left * (e.stage == FmStage::kDecay2 ? e.decay2Step : e.releaseStep);
        if (e.dB >= kFmEnvelopeRangeDb) e.stage = FmStage::kDone;
        left = 0;
        break;
      }
      case FmStage::kDone:
        left = 0;
        break;
    }
  }
  return EnvelopeGain(e);
}

// Samples until the attack or the first decay ends (at least 1), else a lot.
int FramesToCorner(const FmEnvelope& e) {
  constexpr int kFar = 1 << 30;
  float need;
  if (e.stage == FmStage::kAttack)
    need = (1.0f - e.amplitude) / e.attackStep;
  else if (e.stage == FmStage::kDecay1)
    need = (e.sustainDb - e.dB) / e.decay1Step;
  else
    return kFar;
  return need >= kFar ? kFar : std::max(1, static_cast<int>(std::ceil(need)));
}

void ReleaseEnvelope(FmEnvelope& e) {
  if (e.stage == FmStage::kDone) return;
  if (e.stage == FmStage::kAttack)
    e.dB = e.amplitude > 0 ? -20.0f * std::log10(e.amplitude) : kFmEnvelopeRangeDb;
  e.stage = e.dB >= kFmEnvelopeRangeDb ? FmStage::kDone : FmStage::kRelease;
}

// One note as the sample loop carries it through a block.
struct NoteRun {
  uint32_t mPhase, cPhase, mIncrement, cIncrement;
  float last1, last2;  // the modulator's last two outputs
  float modulation, feedback, modulationStep, feedbackStep;
  float* recent;  // oversampled: the last outputs, their sum and where the oldest is
  float recentSum;
  unsigned recentAt;
  uint8_t mForm, cForm;
  const float* mGain;
  const float* cGain;
};

NoteRun LoadRun(FmSlot& s, const float (*gains)[kFmBlockFrames], int samples) {
  const FmOperator& m = s.op[kFmModulator];
  const FmOperator& c = s.op[kFmCarrier];
  const float modulation = s.modulationScale * m.fixedGain;
  const float perSample = 1.0f / static_cast<float>(samples);
  // The mean of 2^(shift + 1) outputs instead of two: the feedback per output.
  const float share = 1.0f / static_cast<float>(1 << s.shift);
  float sum = 0;
  for (int i = 0; i < (2 << s.shift); ++i) sum += s.recent[i];
  return {m.phase,
          c.phase,
          m.increment,
          c.increment,
          s.last1,
          s.last2,
          s.modulationNow,
          s.feedbackNow * share,
          (modulation - s.modulationNow) * perSample,
          (s.feedbackScale - s.feedbackNow) * perSample * share,
          s.recent,
          sum,
          s.recentAt,
          m.form,
          c.form,
          gains[kFmModulator],
          gains[kFmCarrier]};
}

void StoreRun(const NoteRun& r, FmSlot& s) {
  s.op[kFmModulator].phase = r.mPhase;
  s.op[kFmCarrier].phase = r.cPhase;
  s.last1 = r.last1;
  s.last2 = r.last2;
  s.recentAt = static_cast<uint8_t>(r.recentAt);
  s.modulationNow = s.modulationScale * s.op[kFmModulator].fixedGain;
  s.feedbackNow = s.feedbackScale;
}

// The carrier's sample i of the note's own rate (2^Shift samples to one of
// the output's, which share its gains). The modulator's output feeds back
// into its own phase (averaged over two output samples, which keeps high
// FEEDBACK from oscillating, and which an oversampled note keeps in time so
// that its feedback sounds the same) and, scaled by its LEVEL, into the
// carrier's.
template <int Shift>
[[gnu::always_inline]] inline float StepRun(NoteRun& r, const FmSinePoint* sine, int i) {
  constexpr unsigned kRecent = 2u << Shift;
  float out;
  if constexpr (Shift == 0) {
    const uint32_t fed = PhaseOffset((r.last1 + r.last2) * r.feedback);
    out = ShapeWave(LookUpSine(sine, r.mPhase + fed), r.mForm) * r.mGain[i];
    r.last2 = r.last1;
    r.last1 = out;
  } else {
    const uint32_t fed = PhaseOffset(r.recentSum * r.feedback);
    out = ShapeWave(LookUpSine(sine, r.mPhase + fed), r.mForm) * r.mGain[i >> Shift];
    r.recentSum += out - r.recent[r.recentAt];
    r.recent[r.recentAt] = out;
    r.recentAt = (r.recentAt + 1) & (kRecent - 1);
  }
  r.mPhase += r.mIncrement;
  const float sample =
      ShapeWave(LookUpSine(sine, r.cPhase + PhaseOffset(out * r.modulation)), r.cForm) *
      r.cGain[i >> Shift];
  r.cPhase += r.cIncrement;
  r.modulation += r.modulationStep;
  r.feedback += r.feedbackStep;
  return sample;
}

// Two notes at a time, so that their feedback loops, each a chain from
// sample to sample, run side by side.
template <int Shift>
void RenderNotes(FmEngine& engine, const int* slots, int count, int frames, float* mix) {
  const FmSinePoint* sine = engine.sine;
  const int samples = frames << Shift;
  int k = 0;
  for (; k + 1 < count; k += 2) {
    FmSlot& sa = engine.slots[slots[k]];
    FmSlot& sb = engine.slots[slots[k + 1]];
    NoteRun a = LoadRun(sa, engine.gains[slots[k]], samples);
    NoteRun b = LoadRun(sb, engine.gains[slots[k + 1]], samples);
    for (int i = 0; i < samples; ++i)
      mix[i] += StepRun<Shift>(a, sine, i) + StepRun<Shift>(b, sine, i);
    StoreRun(a, sa);
    StoreRun(b, sb);
  }
  if (k < count) {
    FmSlot& sa = engine.slots[slots[k]];
    NoteRun a = LoadRun(sa, engine.gains[slots[k]], samples);
    for (int i = 0; i < samples; ++i) mix[i] += StepRun<Shift>(a, sine, i);
    StoreRun(a, sa);
  }
}

// ---- Notes -------------------------------------------------------------------

// How far up a wave's partials reach, in multiples of its phase's rate, to
// about 70 dB below its strongest: a FORM's own harmonics, and those
// FEEDBACK gives the modulator (from 5 on, noise).
constexpr double kFormReach[4] = {1, 3, 36, 16};
constexpr double kFeedbackReach[8] = {1, 1.5, 2, 3, 16, 24, 48, 96};
// Sidebands of FM at index b stand 70 dB down beyond about b + 4 b^(1/3) + 1.
constexpr double kSidebandSpread = 4;

void SetIncrements(FmSlot& s, double factor) {
  for (FmOperator& o : s.op)
    o.increment = static_cast<uint32_t>(static_cast<uint64_t>(o.baseIncrement * factor) >> s.shift);
}

// The least oversampling under which the note's partials fold nowhere below
// a third of the output rate: rendered at k times the rate, a partial up to
// (k - 1/3) times it folds above that, and the decimators take it out.
uint8_t ChooseShift(const FmSlot& s, int feedback) {
  const FmOperator& m = s.op[kFmModulator];
  const FmOperator& c = s.op[kFmCarrier];
  const double fm = m.baseIncrement / kPhaseCycle, fc = c.baseIncrement / kPhaseCycle;
  const double carrierReach = kFormReach[c.form & 3];
  double top = carrierReach * fc;  // in multiples of the output rate
  if (m.fixedGain > 0) {
    const double index = kFmModulationRadians * m.fixedGain;
    const double reach = std::max(kFormReach[m.form & 3], kFeedbackReach[feedback & 7]);
    const double b = carrierReach * index;
    top += (b + kSidebandSpread * std::cbrt(b) + 1) * reach * fm;
  }
  for (uint8_t shift = 0; shift + 1 < kFmOversamplingSteps; ++shift)
    if (top <= (1 << shift) - 1.0 / 3) return shift;
  return kFmOversamplingSteps - 1;
}

// The voice's parameters on a sounding note, its phases and envelope levels
// kept: what a note takes when it starts, is struck again or its memory
// changes. Levels and depths glide to the new values over the next block.
void ApplyOperator(FmOperator& o, const FmOperatorFields& f, int note, int sampleRate,
                   bool sustain) {
  const double hz = NoteHz(note) * FmRatio(f) * std::exp2(FmDetuneCents(f) / 1200.0);
  o.baseIncrement = hz / sampleRate * kPhaseCycle;
  const double attenuation = std::max(0.0, FmLevelDb(f) - FmKeyScaleDb(f, note));
  o.fixedGain = std::isinf(attenuation) ? 0.0f : DbToGain(-attenuation);
  o.ampmod = f.ampmod != 0;
  o.form = f.form;
  // RATE speeds a segment up, but never past the fastest rate's time.
  const double speed = FmRateFactor(f, note);
  auto perSample = [&](double seconds, double fastest, double amount) {
    return static_cast<float>(amount / (std::max(seconds / speed, fastest) * sampleRate));
  };
  FmEnvelope& e = o.envelope;
  e.attackStep = perSample(FmAttackSeconds(f.ar), FmAttackSeconds(63), 1);
  e.decay1Step = perSample(FmDecaySeconds(f.d1r), FmDecaySeconds(63), kFmEnvelopeRangeDb);
  e.decay2Step = perSample(FmDecaySeconds(f.d2r), FmDecaySeconds(63), kFmEnvelopeRangeDb);
  e.releaseStep =
      perSample(FmReleaseSeconds(sustain ? f.srr : f.rr), FmReleaseSeconds(15), kFmEnvelopeRangeDb);
  e.sustainDb = static_cast<float>(FmSustainDb(f.d1l));
  // A first decay already below a new sustain level goes on as the second.
  if (e.stage == FmStage::kDecay1 && e.dB >= e.sustainDb) e.stage = FmStage::kDecay2;
}

void ApplyVoice(FmEngine& engine, FmSlot& slot, const FmVoiceFields& v) {
  for (int op = 0; op < kFmOperators; ++op)
    ApplyOperator(slot.op[op], v.op[op], slot.note, engine.sampleRate, v.sustain != 0);
  const double velocity = slot.velocity / 127.0;
  slot.op[kFmCarrier].fixedGain *=
      static_cast<float>(velocity * velocity * kFmOutputPeak) * DbToGain(FmGlobalDb(v.level));
  const double toPhase = kPhaseCycle / (2 * std::numbers::pi);
  slot.modulationScale = static_cast<float>(kFmModulationRadians * toPhase);
  slot.feedbackScale = static_cast<float>(FmFeedbackRadians(v.feedback) * toPhase * 0.5);
  slot.vibrato = v.vibrato != 0;
  slot.vibratoDelay = std::llround(FmVibratoDelaySeconds(v.delay) * engine.sampleRate);
  slot.vibratoFade = std::llround(kFmVibratoFadeSeconds * engine.sampleRate);
  slot.tremolo = v.tremolo;
  SetIncrements(slot, 1);
}

void ReleaseEnvelopes(FmEngine& engine, FmSlot& slot) {
  slot.releasePending = false;
  slot.releaseOrder = ++engine.order;
  for (FmOperator& o : slot.op) ReleaseEnvelope(o.envelope);
}

bool InAttack(const FmSlot& slot) {
  for (const FmOperator& o : slot.op)
    if (o.envelope.stage == FmStage::kAttack) return true;
  return false;
}

// The key is let go: the release starts, but not before the attack has
// ended or the shortest note's time has passed, so that every note is heard.
void ReleaseSlot(FmEngine& engine, FmSlot& slot) {
  slot.held = false;
  slot.count = 0;
  slot.releaseOrder = ++engine.order;
  if (InAttack(slot) && slot.age < std::llround(kFmShortestNoteSeconds * engine.sampleRate))
    slot.releasePending = true;
  else
    ReleaseEnvelopes(engine, slot);
}

void StartNote(FmEngine& engine, FmSlot& slot, const FmNoteRequest& request) {
  ResetSlot(slot);
  slot.active = true;
  slot.held = true;
  slot.channel = request.channel;
  slot.note = request.note;
  slot.velocity = request.velocity;
  slot.memory = request.memory;
  slot.count = request.count;
  slot.startOrder = ++engine.order;
  slot.fade = 1;
  for (FmOperator& o : slot.op) {
    o.envelope.stage = FmStage::kAttack;
    o.envelope.amplitude = 0;
    o.envelope.dB = kFmEnvelopeRangeDb;
  }
  ApplyVoice(engine, slot, request.voice);
  slot.shift = ChooseShift(slot, request.voice.feedback);
  SetIncrements(slot, 1);
  slot.modulationNow = slot.modulationScale * slot.op[kFmModulator].fixedGain;
  slot.feedbackNow = slot.feedbackScale;
  slot.level = slot.op[kFmCarrier].fixedGain;
  if (request.count == 0) ReleaseSlot(engine, slot);  // its note off came during the fade
}

// The key struck again while it sounds: the same note attacks again from
// the level it has, its phases running on, so nothing clicks.
void RestrikeNote(FmEngine& engine, FmSlot& slot, const FmNoteRequest& request) {
  slot.velocity = request.velocity;
  slot.memory = request.memory;
  slot.count = slot.held ? static_cast<uint8_t>(std::min(slot.count + 1, 255)) : 1;
  slot.held = true;
  slot.releasePending = false;
  slot.startOrder = ++engine.order;
  slot.age = 0;
  for (FmOperator& o : slot.op) {
    FmEnvelope& e = o.envelope;
    e.amplitude = EnvelopeGain(e);
    e.stage = FmStage::kAttack;
  }
  ApplyVoice(engine, slot, request.voice);
}

// The note that yields to a new one: the oldest released, else the oldest.
FmSlot* ChooseVictim(FmEngine& engine) {
  FmSlot* released = nullptr;
  FmSlot* oldest = nullptr;
  for (FmSlot& s : engine.slots) {
    if (s.fading) continue;
    if (!s.held && (!released || s.releaseOrder < released->releaseOrder)) released = &s;
    if (!oldest || s.startOrder < oldest->startOrder) oldest = &s;
  }
  return released ? released : oldest;
}

bool SameKey(const FmSlot& s, int channel, int note) {
  return s.active && !s.fading && s.channel == channel && s.note == note;
}

void PlayNote(FmEngine& engine, const FmNoteRequest& request) {
  for (FmSlot& s : engine.slots) {
    if (SameKey(s, request.channel, request.note)) {
      RestrikeNote(engine, s, request);
      return;
    }
  }
  for (FmSlot& s : engine.slots) {
    if (s.hasNext && s.next.channel == request.channel && s.next.note == request.note) {
      const uint8_t count = s.next.count;
      s.next = request;
      s.next.count = static_cast<uint8_t>(std::min(count + 1, 255));
      return;
    }
  }
  for (FmSlot& s : engine.slots) {
    if (!s.active) {
      StartNote(engine, s, request);
      return;
    }
  }
  FmSlot* victim = ChooseVictim(engine);
  if (!victim) {  // every slot already fading: the latest request replaces one waiting
    victim = &engine.slots[0];
    for (FmSlot& s : engine.slots)
      if (s.startOrder < victim->startOrder) victim = &s;
  }
  victim->fading = true;
  victim->hasNext = true;
  victim->next = request;
}

// A note off takes one note on of its key; all notes off (note < 0) every one.
void ReleaseNotes(FmEngine& engine, int channel, int note) {
  auto matches = [&](int c, int n) {
    return (channel == kFmAllChannels || c == channel) && (note < 0 || n == note);
  };
  for (FmSlot& s : engine.slots) {
    if (!s.active) continue;
    if (!s.fading && s.held && matches(s.channel, s.note)) {
      if (note < 0 || s.count <= 1)
        ReleaseSlot(engine, s);
      else
        --s.count;
    }
    if (s.hasNext && matches(s.next.channel, s.next.note))
      s.next.count = note < 0 || s.next.count == 0 ? 0 : static_cast<uint8_t>(s.next.count - 1);
  }
}

// A voice stored to a memory reaches the notes that play it.
void UpdateNotes(FmEngine& engine, int memory) {
  const FmVoiceFields& v = engine.memories[memory].voice;
  for (FmSlot& s : engine.slots) {
    if (s.active && !s.fading && s.memory == memory) ApplyVoice(engine, s, v);
    if (s.hasNext && s.next.memory == memory) s.next.voice = v;
  }
}

void TakeEvent(FmEngine& engine, const FmEvent& e) {
  switch (e.type) {
    case FmEventType::kNoteOn: {
      if (e.channel >= kFmChannels || e.note > 127) return;
      if (e.velocity == 0) {
        ReleaseNotes(engine, e.channel, e.note);
        return;
      }
      const int memory = engine.channelMemory[e.channel];
      if (memory < 0 || !engine.memories[memory].filled) return;
      FmNoteRequest request{e.channel,
                            e.note,
                            std::min<uint8_t>(e.velocity, 127),
                            static_cast<uint8_t>(memory),
                            1,
                            engine.memories[memory].voice};
      PlayNote(engine, request);
      return;
    }
    case FmEventType::kNoteOff:
      if (e.channel < kFmChannels) ReleaseNotes(engine, e.channel, e.note);
      return;
    case FmEventType::kChannelMemory:
      if (e.channel >= kFmChannels) return;
      engine.channelMemory[e.channel] = static_cast<int8_t>(e.memory < kFmMemories ? e.memory : -1);
      return;
    case FmEventType::kStoreVoice:
      if (e.memory >= kFmMemories) return;
      engine.memories[e.memory].filled = true;
      engine.memories[e.memory].voice = DecodeFmVoice(e.voice);
      UpdateNotes(engine, e.memory);
      return;
    case FmEventType::kAllNotesOff:
      ReleaseNotes(engine, e.channel, -1);
      return;
  }
}

// ---- Blocks ------------------------------------------------------------------

// The note's gains, sample by sample through the block: envelope and
// tremolo ramped in straight lines between corners, then the carrier's
// fixed level and the fade of a stolen note ramped over the whole block. A
// ramp ends where a segment of either envelope ends, so that the corner
// (the attack's peak above all) is heard, not smoothed over; a level that
// changes (a voice edited, a key struck again) glides.
void FillGains(FmSlot& s, int frames, const float* tremoloGain, float fadeStep,
               float (*gains)[kFmBlockFrames]) {
  for (int done = 0; done < frames;) {
    if (s.op[kFmCarrier].envelope.stage == FmStage::kDone) {
      for (int op = 0; op < kFmOperators; ++op)
        std::fill(gains[op] + done, gains[op] + frames, 0.0f);
      break;
    }
    int n = frames - done;
    for (const FmOperator& o : s.op) n = std::min(n, FramesToCorner(o.envelope));
    for (int op = 0; op < kFmOperators; ++op) {
      FmOperator& o = s.op[op];
      float target = AdvanceEnvelope(o.envelope, n);
      if (o.ampmod) target *= tremoloGain[s.tremolo];
      const float step = (target - o.gain) / static_cast<float>(n);
      for (int i = 0; i < n; ++i) gains[op][done + i] = o.gain + step * static_cast<float>(i);
      o.gain = target;
    }
    done += n;
  }
  // The stolen note's fade: a raised cosine, flat at both ends.
  if (s.fading) s.fade = std::max(0.0f, s.fade - static_cast<float>(frames) * fadeStep);
  const float level =
      s.op[kFmCarrier].fixedGain * (0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * s.fade));
  const float step = (level - s.level) / static_cast<float>(frames);
  for (int i = 0; i < frames; ++i) gains[kFmCarrier][i] *= s.level + step * static_cast<float>(i);
  s.level = level;
}

double AdvanceCycle(double& phase, double hz, int frames, int sampleRate) {
  const double now = phase;
  phase += hz * frames / sampleRate;
  phase -= std::floor(phase);
  return now;
}

void RenderBlock(FmEngine& engine, int frames) {
  std::fill(engine.mix, engine.mix + frames, 0.0f);
  const double twoPi = 2 * std::numbers::pi;
  const double vibrato =
      std::sin(twoPi * AdvanceCycle(engine.vibratoPhase, kFmVibratoHz, frames, engine.sampleRate));
  const double tremolo =
      std::sin(twoPi * AdvanceCycle(engine.tremoloPhase, kFmTremoloHz, frames, engine.sampleRate));
  float tremoloGain[kTremoloDepths];
  for (int t = 0; t < kTremoloDepths; ++t)
    tremoloGain[t] = DbToGain(-FmTremoloDb(t) * (1 - tremolo) / 2);

  const float fadeStep = static_cast<float>(1 / (kFmStealFadeSeconds * engine.sampleRate));
  const int64_t shortest = std::llround(kFmShortestNoteSeconds * engine.sampleRate);
  int sounding[kFmOversamplingSteps][kFmPolyphony];
  int count[kFmOversamplingSteps] = {};
  for (int k = 0; k < kFmPolyphony; ++k) {
    FmSlot& s = engine.slots[k];
    if (!s.active) continue;
    sounding[s.shift][count[s.shift]++] = k;
    if (s.releasePending && (s.age >= shortest || !InAttack(s))) ReleaseEnvelopes(engine, s);
    if (s.vibrato) {
      const double ramp = std::clamp(
          static_cast<double>(s.age - s.vibratoDelay) / static_cast<double>(s.vibratoFade), 0.0,
          1.0);
      SetIncrements(s, std::exp2(kFmVibratoCents * ramp * vibrato / 1200.0));
    }
    FillGains(s, frames, tremoloGain, fadeStep, engine.gains[k]);
  }
  RenderNotes<0>(engine, sounding[0], count[0], frames, engine.mix);
  if (count[2] > 0) std::fill(engine.mix4, engine.mix4 + 4 * frames, 0.0f);
  RenderNotes<2>(engine, sounding[2], count[2], frames, engine.mix4);
  const bool twice = count[1] > 0 || count[2] > 0 || engine.down4.quiet < kFmHalfBandTaps;
  if (twice) std::fill(engine.mix2, engine.mix2 + 2 * frames, 0.0f);
  DecimateFmHalf(engine.down4, engine.mix4, 2 * frames, count[2] == 0, engine.mix2);
  RenderNotes<1>(engine, sounding[1], count[1], frames, engine.mix2);
  DecimateFmHalf(engine.down2, engine.mix2, frames, !twice, engine.mix);
  for (int shift = 0; shift < kFmOversamplingSteps; ++shift) {
    for (int k = 0; k < count[shift]; ++k) {
      FmSlot& s = engine.slots[sounding[shift][k]];
      s.age += frames;
      if (s.op[kFmCarrier].envelope.stage != FmStage::kDone && s.fade > 0) continue;
      if (s.hasNext) {
        const FmNoteRequest next = s.next;
        StartNote(engine, s, next);
      } else {
        ResetSlot(s);
      }
    }
  }
}

// Frames [from, to) of the buffer, block by block through the output stage.
void RenderSpan(FmEngine& engine, float* stereo, int from, int to) {
  for (int done = from; done < to;) {
    const int n = std::min(kFmBlockFrames, to - done);
    RenderBlock(engine, n);
    FinishFmOutput(engine.output, engine.mix, n);
    for (int i = 0; i < n; ++i) {
      const float sample = std::clamp(engine.mix[i], -1.0f, 1.0f);
      stereo[2 * (done + i)] = sample;
      stereo[2 * (done + i) + 1] = sample;
    }
    done += n;
  }
}

}  // namespace

void FmEngineFree::operator()(FmEngine* engine) const {
  delete engine;
}

FmEngineHandle MakeFmEngine() {
  return FmEngineHandle(new FmEngine());
}

void FmStart(FmEngine& engine, int sampleRate) {
  engine.sampleRate = sampleRate > 0 ? sampleRate : kFmDefaultSampleRate;
  engine.queue.head.store(0, std::memory_order_relaxed);
  engine.queue.tail.store(0, std::memory_order_relaxed);
  for (int i = 0; i < kFmSineSize; ++i) {
    const double turn = 2 * std::numbers::pi / kFmSineSize;
    const double here = std::sin(turn * i), next = std::sin(turn * (i + 1));
    engine.sine[i] = {static_cast<float>(here), static_cast<float>(next - here)};
  }
  for (FmMemory& m : engine.memories) m = FmMemory{};
  for (int8_t& m : engine.channelMemory) m = 0;
  for (FmSlot& s : engine.slots) ResetSlot(s);
  engine.order = 0;
  engine.vibratoPhase = 0;
  engine.tremoloPhase = 0;
  StartFmDecimator(engine.down4);
  StartFmDecimator(engine.down2);
  StartFmOutput(engine.output, engine.sampleRate);
  engine.sounding.store(0, std::memory_order_release);
  engine.tail.store(false, std::memory_order_release);
}

bool FmPost(FmEngine& engine, const FmEvent& event) {
  return PushFmEvent(engine.queue, event);
}

void FmRender(FmEngine& engine, float* stereo, int frames) {
  // The events posted so far, each at its frame and none before an earlier one.
  const uint32_t end = FmEventsPostedEnd(engine.queue);
  int done = 0;
  FmEvent event;
  while (PopFmEventBefore(engine.queue, end, event)) {
    const int at = std::clamp(static_cast<int>(event.frame), done, std::max(done, frames - 1));
    RenderSpan(engine, stereo, done, at);
    done = at;
    TakeEvent(engine, event);
  }
  RenderSpan(engine, stereo, done, frames);
  int sounding = 0;
  for (const FmSlot& s : engine.slots) sounding += s.active;
  engine.tail.store(sounding == 0 && !SettleFmOutput(engine.output), std::memory_order_release);
  engine.sounding.store(sounding, std::memory_order_release);
}
bool FmSounding(const FmEngine& engine) {
  return engine.sounding.load(std::memory_order_acquire) > 0 ||
         engine.tail.load(std::memory_order_acquire) || FmEventsWaiting(engine.queue);
}

int FmSoundingNotes(const FmEngine& engine) {
  return engine.sounding.load(std::memory_order_acquire);
}

int FmRenderMaxFrames(int sampleRate) {
  return static_cast<int>(kFmRenderMaxSeconds * sampleRate);
}

int FmRenderNote(FmEngine& engine, int sampleRate, const uint8_t voice[kFmVoiceBytes], int note,
                 double holdSeconds, float* stereo, int maxFrames) {
  FmStart(engine, sampleRate);
  const int cap = std::min(maxFrames, FmRenderMaxFrames(engine.sampleRate));
  const int hold =
      std::clamp(static_cast<int>(std::lround(holdSeconds * engine.sampleRate)), 0, cap);
  FmPost(engine, MakeFmStoreVoice(0, voice));
  FmPost(engine, MakeFmNoteOn(0, note, kFmRenderVelocity));
  FmRender(engine, stereo, hold);
  FmPost(engine, MakeFmNoteOff(0, note));
  int done = hold;
  constexpr int kChunk = 256;
  while (done < cap) {
    const int n = std::min(kChunk, cap - done);
    FmRender(engine, stereo + 2 * done, n);
    done += n;
    if (!FmSounding(engine)) break;
  }
  return done;
}
