// The five voices the virtual instrument starts with, in the byte map of the
// voice editor: per operator (modulator byte odd, carrier byte even)
// DETUNE/FREQ, LEVEL (0 loudest .. 99 silent), HI/LO key scaling,
// RATE/AR, AMPMOD/COARSE/D1R, FORM/D2R, D1L/RR; then FEEDBACK, global
// LEVEL/TREMOLO, the sustain-release rates, DELAY and VIBRATO/SUSTAIN.
#include "instrument/virtual_instrument.h"

namespace {

struct Operator {
  uint8_t detune, freq, level, hi, lo, rate, ar, ampmod, coarse, d1r, form, d2r, d1l, rr, srr;
};

struct Patch {
  Operator modulator, carrier;
  uint8_t feedback, globalLevel, tremolo, delay, vibrato, sustain;
};

constexpr Patch kPatches[kInstrumentMemories] = {
    // Electric piano: a bright tine that fades to a mellow tone.
    {{3, 1, 32, 4, 0, 1, 63, 0, 0, 22, 0, 10, 6, 7, 5},
     {0, 1, 0, 1, 0, 1, 63, 0, 0, 9, 0, 5, 3, 7, 5},
     2,
     6,
     0,
     0,
     0,
     0},
    // Brass: a slower swell with a rich feedback edge and delayed vibrato.
    {{0, 1, 18, 2, 0, 1, 38, 0, 0, 6, 0, 0, 2, 8, 6},
     {1, 1, 0, 1, 0, 1, 42, 0, 0, 4, 0, 0, 1, 8, 6},
     6,
     7,
     0,
     40,
     1,
     1},
    // Bell: inharmonic 7:2 ratio, instant strike, long ring.
    {{2, 7, 28, 3, 1, 2, 63, 0, 0, 12, 0, 6, 8, 4, 3},
     {0, 2, 0, 2, 0, 2, 63, 0, 0, 7, 0, 3, 4, 3, 3},
     0,
     6,
     0,
     0,
     0,
     0},
    // Bass: a plucked attack that decays into a round low tone.
    {{0, 1, 24, 0, 2, 0, 63, 0, 0, 30, 0, 20, 10, 10, 8},
     {0, 1, 0, 0, 1, 0, 63, 0, 0, 12, 0, 8, 2, 10, 8},
     5,
     7,
     0,
     0,
     0,
     0},
    // Organ: steady drawbar tone with vibrato and a touch of tremolo.
    {{0, 2, 40, 0, 0, 0, 63, 0, 0, 0, 1, 0, 0, 10, 10},
     {0, 1, 0, 0, 0, 0, 63, 0, 0, 0, 0, 0, 0, 10, 10},
     3,
     6,
     1,
     10,
     1,
     1},
};

constexpr uint8_t Nibbles(uint8_t high, uint8_t low) {
  return static_cast<uint8_t>(high << 4 | low);
}

constexpr void PutOperator(VoiceData& v, const Operator& op, int carrier) {
  v.bytes[0 + carrier] = Nibbles(op.detune, op.freq);
  v.bytes[2 + carrier] = op.level;
  v.bytes[4 + carrier] = Nibbles(op.hi, op.lo);
  v.bytes[6 + carrier] = static_cast<uint8_t>(op.rate << 6 | op.ar);
  v.bytes[8 + carrier] = static_cast<uint8_t>(op.ampmod << 7 | op.coarse << 6 | op.d1r);
  v.bytes[10 + carrier] = static_cast<uint8_t>(op.form << 6 | op.d2r);
  v.bytes[12 + carrier] = Nibbles(op.d1l, op.rr);
  v.bytes[19 + carrier] = op.srr;
}

constexpr VoiceData VoiceOf(const Patch& p) {
  VoiceData v{};
  PutOperator(v, p.modulator, 0);
  PutOperator(v, p.carrier, 1);
  v.bytes[14] = static_cast<uint8_t>(p.feedback << 3);
  v.bytes[15] = static_cast<uint8_t>(p.globalLevel << 4 | p.tremolo);
  v.bytes[21] = p.delay;
  v.bytes[23] = static_cast<uint8_t>(p.vibrato << 7 | p.sustain << 6);
  return v;
}

}  // namespace

constinit const VoiceData kFactoryVoices[kInstrumentMemories] = {
    VoiceOf(kPatches[0]), VoiceOf(kPatches[1]), VoiceOf(kPatches[2]),
    VoiceOf(kPatches[3]), VoiceOf(kPatches[4]),
};
