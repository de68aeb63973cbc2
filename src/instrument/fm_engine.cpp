#include "instrument/fm_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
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
        if (e.decay1Step <= 0 && e.dB < e.sustainDb) {  // rate 0: held
          left = 0;
          break;
        }
        const float need = e.decay1Step > 0 ? (e.sustainDb - e.dB) / e.decay1Step : 0;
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
  else if (e.stage == FmStage::kDecay1 && e.decay1Step > 0)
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

// Rows of a note's gains for the block (FmEngine::gains).
enum GainRow { kModulatorGain, kModulationIndex, kLeftGain, kRightGain };

// One note as the sample loop carries it through a block.
struct NoteRun {
  uint32_t mPhase, cPhase, mIncrement, cIncrement;
  float last1, last2;  // the modulator's last two outputs
  float feedback, feedbackStep;
  float* recent;  // oversampled: the last outputs, their sum and where the oldest is
  float recentSum;
  unsigned recentAt;
  uint8_t mForm, cForm;
  const float* mGain;
  const float* index;
  const float* left;
  const float* right;
};

NoteRun LoadRun(FmSlot& s, const float (*gains)[kFmBlockFrames], int samples) {
  const FmOperator& m = s.op[kFmModulator];
  const FmOperator& c = s.op[kFmCarrier];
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
          s.feedbackNow * share,
          (s.feedbackScale - s.feedbackNow) * perSample * share,
          s.recent,
          sum,
          s.recentAt,
          m.form,
          c.form,
          gains[kModulatorGain],
          gains[kModulationIndex],
          gains[kLeftGain],
          gains[kRightGain]};
}

void StoreRun(const NoteRun& r, FmSlot& s) {
  s.op[kFmModulator].phase = r.mPhase;
  s.op[kFmCarrier].phase = r.cPhase;
  s.last1 = r.last1;
  s.last2 = r.last2;
  s.recentAt = static_cast<uint8_t>(r.recentAt);
  s.feedbackNow = s.feedbackScale;
}

// The carrier's wave at sample i of the note's own rate (2^Shift samples to
// one of the output's, which share its gains), before its gain. The
// modulator's output feeds back into its own phase (averaged over two
// output samples, which keeps high FEEDBACK from oscillating, and which an
// oversampled note keeps in time so that its feedback sounds the same) and,
// scaled by its LEVEL, into the carrier's.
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
  const float wave =
      ShapeWave(LookUpSine(sine, r.cPhase + PhaseOffset(out * r.index[i >> Shift])), r.cForm);
  r.cPhase += r.cIncrement;
  r.feedback += r.feedbackStep;
  return wave;
}

// Two notes at a time, so that their feedback loops, each a chain from
// sample to sample, run side by side.
template <int Shift>
void RenderNotes(FmEngine& engine, const int* slots, int count, int frames, float* left,
                 float* right) {
  const FmSinePoint* sine = engine.sine;
  const int samples = frames << Shift;
  int k = 0;
  for (; k + 1 < count; k += 2) {
    FmSlot& sa = engine.slots[slots[k]];
    FmSlot& sb = engine.slots[slots[k + 1]];
    NoteRun a = LoadRun(sa, engine.gains[slots[k]], samples);
    NoteRun b = LoadRun(sb, engine.gains[slots[k + 1]], samples);
    for (int i = 0; i < samples; ++i) {
      const int j = i >> Shift;
      const float wa = StepRun<Shift>(a, sine, i), wb = StepRun<Shift>(b, sine, i);
      left[i] += wa * a.left[j] + wb * b.left[j];
      right[i] += wa * a.right[j] + wb * b.right[j];
    }
    StoreRun(a, sa);
    StoreRun(b, sb);
  }
  if (k < count) {
    FmSlot& sa = engine.slots[slots[k]];
    NoteRun a = LoadRun(sa, engine.gains[slots[k]], samples);
    for (int i = 0; i < samples; ++i) {
      const float wa = StepRun<Shift>(a, sine, i);
      left[i] += wa * a.left[i >> Shift];
      right[i] += wa * a.right[i >> Shift];
    }
    StoreRun(a, sa);
  }
}

// ---- Glides ------------------------------------------------------------------

float GlideNow(const FmGlide& g, const float* curve, int length) {
  if (g.at >= length) return g.to;
  return g.from + (g.to - g.from) * curve[g.at];
}

void SetGlide(FmGlide& g, float value, int length) {
  g = {value, value, length};
}

// A new target: the move starts from where the value is, its slope at 0.
void AimGlide(FmGlide& g, float target, const float* curve, int length) {
  if (target == g.to) return;
  g.from = GlideNow(g, curve, length);
  g.to = target;
  g.at = 0;
}

// The next frames' values, each at the end of its frame.
void RunGlide(FmGlide& g, const float* curve, int length, int frames, float* out) {
  if (g.at >= length) {
    std::fill(out, out + frames, g.to);
    return;
  }
  for (int i = 0; i < frames; ++i) {
    ++g.at;
    out[i] = GlideNow(g, curve, length);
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
uint8_t ChooseShift(const FmSlot& s, int feedback, double pitch) {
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
  top *= pitch;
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
  o.ratio = FmRatio(f);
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
  slot.feedback = v.feedback;
  slot.rechoose = true;
  slot.vibrato = v.vibrato != 0;
  slot.vibratoDelay = std::llround(FmVibratoDelaySeconds(v.delay) * engine.sampleRate);
  slot.vibratoFade = std::llround(kFmVibratoFadeSeconds * engine.sampleRate);
  slot.tremolo = v.tremolo;
  SetIncrements(slot, engine.channels[slot.channel].bendFactor);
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
  slot.sustained = false;
  slot.count = 0;
  slot.releaseOrder = ++engine.order;
  if (InAttack(slot) && slot.age < std::llround(kFmShortestNoteSeconds * engine.sampleRate))
    slot.releasePending = true;
  else
    ReleaseEnvelopes(engine, slot);
}

// The key is let go: with the channel's pedal down the note sounds on, held
// by the pedal, until the pedal comes up.
void LetGo(FmEngine& engine, FmSlot& slot) {
  if (!engine.channels[slot.channel].pedal) {
    ReleaseSlot(engine, slot);
    return;
  }
  slot.held = false;
  slot.count = 0;
  slot.sustained = true;
  slot.releaseOrder = ++engine.order;
}

// The note's level on each side, and its modulator's LEVEL, as its voice and
// its channel's controllers ask now.
float SideTarget(const FmEngine& engine, const FmSlot& s, int side) {
  return s.op[kFmCarrier].fixedGain * engine.channels[s.channel].gain[side];
}

float ModulationTarget(const FmSlot& s) {
  return s.modulationScale * s.op[kFmModulator].fixedGain;
}

// How far the note's pitch reaches above its key: bend and vibrato at
// their peak.
double PitchReach(const FmEngine& engine, const FmSlot& s) {
  const FmChannel& ch = engine.channels[s.channel];
  const double cents =
      std::max(s.vibrato ? kFmVibratoCents : 0.0, ch.modulation > 0 ? kFmWheelVibratoCents : 0.0);
  return ch.bendFactor * std::exp2(cents / 1200);
}

// A copy of the note in a free slot fades out, with its sound as it is,
// while the note itself fades in from nothing with what changes now. False
// when no slot is free: the change comes at once.
bool CrossfadeNote(FmEngine& engine, FmSlot& slot) {
  if (slot.fading || slot.age == 0) return false;
  for (FmSlot& g : engine.slots) {
    if (g.active) continue;
    g = slot;
    g.ghost = true;
    g.fading = true;
    g.hasNext = false;
    g.held = false;
    g.sustained = false;
    g.releasePending = false;
    g.fadeStep = static_cast<float>(1.0 / engine.glideFrames);
    slot.fade = 0;
    slot.fadeStep = g.fadeStep;
    return true;
  }
  return false;
}

// A sound the note has changes its FORM or its ratio: a crossfade.
bool ChangesWave(const FmSlot& slot, const FmVoiceFields& v) {
  for (int op = 0; op < kFmOperators; ++op)
    if (slot.op[op].form != v.op[op].form || slot.op[op].ratio != FmRatio(v.op[op])) return true;
  return false;
}

// More oversampling than the note has: it renders at the new rate from now,
// crossfaded from the old. Its feedback memory is laid out again at the new
// rate from the mean of what it held.
void RaiseShift(FmEngine& engine, FmSlot& s, uint8_t shift) {
  if (shift <= s.shift) return;
  CrossfadeNote(engine, s);
  float mean = (s.last1 + s.last2) / 2;
  if (s.shift > 0) {
    float sum = 0;
    for (int i = 0; i < (2 << s.shift); ++i) sum += s.recent[i];
    mean = sum / static_cast<float>(2 << s.shift);
  }
  for (int i = 0; i < (2 << shift); ++i) s.recent[i] = mean;
  s.recentAt = 0;
  s.last1 = s.last2 = mean;
  s.shift = shift;
  SetIncrements(s, engine.channels[s.channel].bendFactor);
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
  slot.fadeStep = static_cast<float>(1 / (kFmStealFadeSeconds * engine.sampleRate));
  for (FmOperator& o : slot.op) {
    o.envelope.stage = FmStage::kAttack;
    o.envelope.amplitude = 0;
    o.envelope.dB = kFmEnvelopeRangeDb;
  }
  ApplyVoice(engine, slot, request.voice);
  slot.shift = ChooseShift(slot, request.voice.feedback, PitchReach(engine, slot));
  slot.rechoose = false;
  SetIncrements(slot, engine.channels[slot.channel].bendFactor);
  SetGlide(slot.modulation, ModulationTarget(slot), engine.glideFrames);
  for (int side = 0; side < 2; ++side)
    SetGlide(slot.side[side], SideTarget(engine, slot, side), engine.glideFrames);
  slot.feedbackNow = slot.feedbackScale;
  if (request.count == 0) LetGo(engine, slot);  // its note off came during the fade
}

// The key struck again while it sounds: the same note attacks again from
// the level it has, its phases running on, so nothing clicks.
void RestrikeNote(FmEngine& engine, FmSlot& slot, const FmNoteRequest& request) {
  slot.velocity = request.velocity;
  slot.memory = request.memory;
  slot.count = slot.held ? static_cast<uint8_t>(std::min(slot.count + 1, 255)) : 1;
  slot.held = true;
  slot.sustained = false;
  slot.releasePending = false;
  slot.startOrder = ++engine.order;
  if (ChangesWave(slot, request.voice)) CrossfadeNote(engine, slot);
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
  victim->fadeStep = static_cast<float>(1 / (kFmStealFadeSeconds * engine.sampleRate));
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
      if (note < 0)
        ReleaseSlot(engine, s);
      else if (s.count <= 1)
        LetGo(engine, s);
      else
        --s.count;
    } else if (!s.fading && s.sustained && note < 0 && matches(s.channel, s.note)) {
      ReleaseSlot(engine, s);
    }
    if (s.hasNext && matches(s.next.channel, s.next.note))
      s.next.count = note < 0 || s.next.count == 0 ? 0 : static_cast<uint8_t>(s.next.count - 1);
  }
}

// A voice stored to a memory reaches the notes that play it.
void UpdateNotes(FmEngine& engine, int memory) {
  const FmVoiceFields& v = engine.memories[memory].voice;
  for (FmSlot& s : engine.slots) {
    if (s.active && !s.fading && s.memory == memory) {
      if (ChangesWave(s, v)) CrossfadeNote(engine, s);
      ApplyVoice(engine, s, v);
    }
    if (s.hasNext && s.next.memory == memory) s.next.voice = v;
  }
}

// ---- Controllers -------------------------------------------------------------

void ResetChannel(FmChannel& ch) {
  ch = FmChannel{};
  ch.bendSemitones = kFmDefaultBendSemitones;
  ch.rpn[0] = ch.rpn[1] = 127;
  ch.volume = kFmDefaultVolume;
  ch.expression = kFmDefaultExpression;
  ch.pan = kFmCentrePan;
  ch.bendFactor = 1;
  ch.gain[0] = ch.gain[1] = 1;
}

void MarkChannel(FmEngine& engine, int channel) {
  for (FmSlot& s : engine.slots)
    if (s.active && s.channel == channel) s.rechoose = true;
}

void UpdateBend(FmEngine& engine, int channel) {
  FmChannel& ch = engine.channels[channel];
  const double range = ch.bendSemitones + ch.bendCents / 100.0;
  const double wheel = ch.bend >= 0 ? ch.bend / 8191.0 : ch.bend / 8192.0;
  ch.bendFactor = static_cast<float>(std::exp2(wheel * range / 12));
  MarkChannel(engine, channel);
}

// Volume and expression as squares, pan as a constant-power law that leaves
// the centre at unity on both sides.
void UpdateChannelGain(FmChannel& ch) {
  const double volume = ch.volume / 127.0, expression = ch.expression / 127.0;
  const double gain = volume * volume * expression * expression;
  if (ch.pan == kFmCentrePan) {
    ch.gain[0] = ch.gain[1] = static_cast<float>(gain);
    return;
  }
  const double place = ch.pan < kFmCentrePan ? (ch.pan - 64) / 64.0 : (ch.pan - 64) / 63.0;
  const double angle = (place + 1) * std::numbers::pi / 4;
  ch.gain[0] = static_cast<float>(gain * std::numbers::sqrt2 * std::cos(angle));
  ch.gain[1] = static_cast<float>(gain * std::numbers::sqrt2 * std::sin(angle));
}

void SetPedal(FmEngine& engine, int channel, bool down) {
  engine.channels[channel].pedal = down;
  if (down) return;
  for (FmSlot& s : engine.slots)
    if (s.active && !s.fading && s.sustained && s.channel == channel) ReleaseSlot(engine, s);
}

void TakeController(FmEngine& engine, int channel, int number, int value) {
  FmChannel& ch = engine.channels[channel];
  const bool bendRange = ch.rpn[0] == 0 && ch.rpn[1] == 0;
  switch (number) {
    case kFmModulationWheel:
      ch.modulation = static_cast<uint8_t>(value);
      MarkChannel(engine, channel);
      return;
    case kFmDataEntry:
      if (!bendRange) return;
      ch.bendSemitones = static_cast<uint8_t>(std::min(value, kFmMaxBendSemitones));
      UpdateBend(engine, channel);
      return;
    case kFmDataEntryFine:
      if (!bendRange) return;
      ch.bendCents = static_cast<uint8_t>(std::min(value, 99));
      UpdateBend(engine, channel);
      return;
    case kFmVolume:
      ch.volume = static_cast<uint8_t>(value);
      UpdateChannelGain(ch);
      return;
    case kFmExpression:
      ch.expression = static_cast<uint8_t>(value);
      UpdateChannelGain(ch);
      return;
    case kFmPan:
      ch.pan = static_cast<uint8_t>(value);
      UpdateChannelGain(ch);
      return;
    case kFmSustainPedal:
      SetPedal(engine, channel, value >= 64);
      return;
    case kFmNrpnFine:
    case kFmNrpnCoarse:
      ch.rpn[0] = ch.rpn[1] = 127;
      return;
    case kFmRpnFine:
      ch.rpn[1] = static_cast<uint8_t>(value);
      return;
    case kFmRpnCoarse:
      ch.rpn[0] = static_cast<uint8_t>(value);
      return;
    case kFmResetControllers:
      ch.bend = 0;
      ch.modulation = 0;
      ch.expression = kFmDefaultExpression;
      ch.rpn[0] = ch.rpn[1] = 127;
      UpdateBend(engine, channel);
      UpdateChannelGain(ch);
      SetPedal(engine, channel, false);
      return;
    default:
      return;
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
    case FmEventType::kController:
      if (e.channel < kFmChannels) TakeController(engine, e.channel, e.controller, e.value & 0x7F);
      return;
    case FmEventType::kPitchBend:
      if (e.channel >= kFmChannels) return;
      engine.channels[e.channel].bend = static_cast<int16_t>(std::min<int>(e.value, 16383) - 8192);
      UpdateBend(engine, e.channel);
      return;
  }
}

// ---- Blocks ------------------------------------------------------------------

float FadeCurve(float fade) {
  return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * fade);
}

// The note's gains, sample by sample through the block: envelope and
// tremolo ramped in straight lines between corners, so that the corner (the
// attack's peak above all) is heard, not smoothed over; then the carrier's
// level on each side and the modulator's LEVEL along their glides, and the
// fade of a stolen or crossfading note, a raised cosine.
void FillGains(FmEngine& engine, FmSlot& s, int frames, const float* tremoloGain,
               float (*gains)[kFmBlockFrames]) {
  float* envelope[kFmOperators] = {gains[kModulatorGain], gains[kLeftGain]};
  for (int done = 0; done < frames;) {
    if (s.op[kFmCarrier].envelope.stage == FmStage::kDone) {
      for (float* e : envelope) std::fill(e + done, e + frames, 0.0f);
      break;
    }
    int n = frames - done;
    for (const FmOperator& o : s.op) n = std::min(n, FramesToCorner(o.envelope));
    for (int op = 0; op < kFmOperators; ++op) {
      FmOperator& o = s.op[op];
      float target = AdvanceEnvelope(o.envelope, n);
      if (o.ampmod) target *= tremoloGain[s.tremolo];
      const float step = (target - o.gain) / static_cast<float>(n);
      for (int i = 0; i < n; ++i) envelope[op][done + i] = o.gain + step * static_cast<float>(i);
      o.gain = target;
    }
    done += n;
  }
  const float fadeFrom = s.fade;
  if (s.fading)
    s.fade = std::max(0.0f, s.fade - static_cast<float>(frames) * s.fadeStep);
  else if (s.fade < 1)
    s.fade = std::min(1.0f, s.fade + static_cast<float>(frames) * s.fadeStep);
  const int length = engine.glideFrames;
  RunGlide(s.modulation, engine.glideCurve, length, frames, gains[kModulationIndex]);
  float side[2][kFmBlockFrames];
  for (int k = 0; k < 2; ++k) RunGlide(s.side[k], engine.glideCurve, length, frames, side[k]);
  const float fadeStep = (s.fade - fadeFrom) / static_cast<float>(frames);
  const float steady = FadeCurve(s.fade);
  for (int i = 0; i < frames; ++i) {
    const float fade =
        fadeStep == 0 ? steady : FadeCurve(fadeFrom + fadeStep * static_cast<float>(i + 1));
    const float carrier = gains[kLeftGain][i] * fade;
    gains[kLeftGain][i] = carrier * side[0][i];
    gains[kRightGain][i] = carrier * side[1][i];
  }
}

double AdvanceCycle(double& phase, double hz, int frames, int sampleRate) {
  const double now = phase;
  phase += hz * frames / sampleRate;
  phase -= std::floor(phase);
  return now;
}

// Delays n samples in place by the history's length, which it keeps.
template <int Length>
void DelayInPlace(float* x, int n, float (&history)[Length]) {
  float w[Length + kFmHalfBandMaxIn];
  std::memcpy(w, history, sizeof history);
  std::memcpy(w + Length, x, sizeof(float) * static_cast<size_t>(n));
  std::memcpy(x, w, sizeof(float) * static_cast<size_t>(n));
  std::memcpy(history, w + n, sizeof history);
}

// The note's pitch this block: its channel's bend and the vibrato, the
// voice's own faded in after its delay, the wheel's on top.
void SetPitch(FmEngine& engine, FmSlot& s, double vibrato) {
  const FmChannel& ch = engine.channels[s.channel];
  double cents = 0;
  if (s.vibrato) {
    const double ramp = std::clamp(
        static_cast<double>(s.age - s.vibratoDelay) / static_cast<double>(s.vibratoFade), 0.0, 1.0);
    cents = kFmVibratoCents * ramp;
  }
  cents += (kFmWheelVibratoCents - cents) * (ch.modulation / 127.0);
  SetIncrements(s,
                cents == 0 ? ch.bendFactor : ch.bendFactor * std::exp2(cents * vibrato / 1200.0));
}

void RenderBlock(FmEngine& engine, int frames) {
  const double twoPi = 2 * std::numbers::pi;
  const double vibrato =
      std::sin(twoPi * AdvanceCycle(engine.vibratoPhase, kFmVibratoHz, frames, engine.sampleRate));
  const double tremolo =
      std::sin(twoPi * AdvanceCycle(engine.tremoloPhase, kFmTremoloHz, frames, engine.sampleRate));
  float tremoloGain[kTremoloDepths];
  for (int t = 0; t < kTremoloDepths; ++t)
    tremoloGain[t] = DbToGain(-FmTremoloDb(t) * (1 - tremolo) / 2);

  // The oversampling follows the note's voice and pitch; first, as a
  // change of it may take a free slot for its crossfade.
  for (FmSlot& s : engine.slots) {
    if (!s.active || s.fading || !s.rechoose) continue;
    s.rechoose = false;
    RaiseShift(engine, s, ChooseShift(s, s.feedback, PitchReach(engine, s)));
  }
  const int64_t shortest = std::llround(kFmShortestNoteSeconds * engine.sampleRate);
  int sounding[kFmOversamplingSteps][kFmPolyphony];
  int count[kFmOversamplingSteps] = {};
  for (int k = 0; k < kFmPolyphony; ++k) {
    FmSlot& s = engine.slots[k];
    if (!s.active) continue;
    sounding[s.shift][count[s.shift]++] = k;
    if (s.releasePending && (s.age >= shortest || !InAttack(s))) ReleaseEnvelopes(engine, s);
    SetPitch(engine, s, vibrato);
    AimGlide(s.modulation, ModulationTarget(s), engine.glideCurve, engine.glideFrames);
    for (int side = 0; side < 2; ++side)
      AimGlide(s.side[side], SideTarget(engine, s, side), engine.glideCurve, engine.glideFrames);
    FillGains(engine, s, frames, tremoloGain, engine.gains[k]);
  }
  for (float* m : engine.mix) std::fill(m, m + frames, 0.0f);
  RenderNotes<0>(engine, sounding[0], count[0], frames, engine.mix[0], engine.mix[1]);
  for (int side = 0; side < 2; ++side)
    DelayInPlace(engine.mix[side], frames, engine.directHistory[side]);
  if (count[2] > 0)
    for (float* m : engine.mix4) std::fill(m, m + 4 * frames, 0.0f);
  RenderNotes<2>(engine, sounding[2], count[2], frames, engine.mix4[0], engine.mix4[1]);
  if (count[1] > 0) engine.twiceHeld = kFmTwiceDelay;
  const bool twice = count[1] > 0 || count[2] > 0 || engine.twiceHeld > 0 ||
                     engine.down4[0].quiet < kFmHalfBandTaps;
  if (twice) {
    for (float* m : engine.mix2) std::fill(m, m + 2 * frames, 0.0f);
    RenderNotes<1>(engine, sounding[1], count[1], frames, engine.mix2[0], engine.mix2[1]);
    for (int side = 0; side < 2; ++side)
      DelayInPlace(engine.mix2[side], 2 * frames, engine.twiceHistory[side]);
    if (count[1] == 0) engine.twiceHeld = std::max(0, engine.twiceHeld - 2 * frames);
  }
  for (int side = 0; side < 2; ++side) {
    DecimateFmHalf(engine.down4[side], engine.mix4[side], 2 * frames, count[2] == 0,
                   engine.mix2[side]);
    DecimateFmHalf(engine.down2[side], engine.mix2[side], frames, !twice, engine.mix[side]);
  }
  for (int shift = 0; shift < kFmOversamplingSteps; ++shift) {
    for (int k = 0; k < count[shift]; ++k) {
      FmSlot& s = engine.slots[sounding[shift][k]];
      s.age += frames;
      if (s.op[kFmCarrier].envelope.stage != FmStage::kDone && (s.fade > 0 || !s.fading)) continue;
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
    FinishFmOutput(engine.output, engine.mix[0], engine.mix[1], n);
    for (int i = 0; i < n; ++i) {
      stereo[2 * (done + i)] = std::clamp(engine.mix[0][i], -1.0f, 1.0f);
      stereo[2 * (done + i) + 1] = std::clamp(engine.mix[1][i], -1.0f, 1.0f);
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
  for (FmChannel& ch : engine.channels) ResetChannel(ch);
  for (FmSlot& s : engine.slots) ResetSlot(s);
  engine.glideFrames = std::clamp(
      static_cast<int>(std::lround(kFmGlideSeconds * engine.sampleRate)), 1, kFmMaxGlideFrames);
  for (int i = 0; i < engine.glideFrames; ++i)
    engine.glideCurve[i] =
        static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * i / engine.glideFrames));
  engine.order = 0;
  engine.vibratoPhase = 0;
  engine.tremoloPhase = 0;
  for (int side = 0; side < 2; ++side) {
    StartFmDecimator(engine.down4[side]);
    StartFmDecimator(engine.down2[side]);
    std::fill(std::begin(engine.directHistory[side]), std::end(engine.directHistory[side]), 0.0f);
    std::fill(std::begin(engine.twiceHistory[side]), std::end(engine.twiceHistory[side]), 0.0f);
  }
  engine.twiceHeld = 0;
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
  int notes = 0, active = 0;
  for (const FmSlot& s : engine.slots) {
    active += s.active;
    notes += s.active && !s.ghost;
  }
  // The delays hold a block's sound at most; the output stage tells its own.
  engine.tail.store(active == 0 && !SettleFmOutput(engine.output), std::memory_order_release);
  engine.sounding.store(active > 0 ? std::max(notes, 1) : 0, std::memory_order_release);
  engine.notes.store(notes, std::memory_order_release);
}

bool FmSounding(const FmEngine& engine) {
  return engine.sounding.load(std::memory_order_acquire) > 0 ||
         engine.tail.load(std::memory_order_acquire) || FmEventsWaiting(engine.queue);
}

int FmSoundingNotes(const FmEngine& engine) {
  return engine.notes.load(std::memory_order_acquire);
}

int FmLatencyFrames(const FmEngine& engine) {
  return kFmDirectDelay + FmOutputLatency(engine.output);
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
  const int latency = FmLatencyFrames(engine);
  FmPost(engine, MakeFmStoreVoice(0, voice));
  FmPost(engine, MakeFmNoteOn(0, note, kFmRenderVelocity));
  // The engine runs `latency` frames ahead of what is kept.
  constexpr int kChunk = 256;
  float chunk[2 * kChunk];
  int rendered = 0, done = 0;
  bool released = false;
  while (done < cap) {
    if (!released && hold - rendered < kChunk) {
      FmPost(engine, FmAtFrame(MakeFmNoteOff(0, note), hold - rendered));
      released = true;
    }
    FmRender(engine, chunk, kChunk);
    const int skip = std::clamp(latency - rendered, 0, kChunk);
    const int keep = std::min(kChunk - skip, cap - done);
    std::memcpy(stereo + 2 * done, chunk + 2 * skip, sizeof(float) * 2 * static_cast<size_t>(keep));
    rendered += kChunk;
    done += keep;
    if (released && done >= hold && !FmSounding(engine)) break;
  }
  return done;
}
