// The five voices the virtual instrument starts with, field by field: per
// operator (modulator, then carrier) FREQ, DETUNE, LEVEL (0 loudest .. 99
// silent), LO, HI, RATE, AR, AMPMOD, COARSE, D1R, FORM, D2R, D1L, RR, SRR;
// then FEEDBACK, global LEVEL, TREMOLO, DELAY, VIBRATO and SUSTAIN.
#include "instrument/factory_voices.h"

#include "instrument/fm_voice_params.h"

namespace {

constexpr FmVoiceFields kPatches[kVoiceMemoryCount] = {
    // Electric piano: a bright tine that fades to a mellow tone.
    {{{1, 3, 32, 0, 4, 1, 63, 0, 0, 22, 0, 10, 6, 7, 5},
      {1, 0, 0, 0, 1, 1, 63, 0, 0, 9, 0, 5, 3, 7, 5}},
     2,
     6,
     0,
     0,
     0,
     0},
    // Brass: a slower swell with a rich feedback edge and delayed vibrato.
    {{{1, 0, 18, 0, 2, 1, 38, 0, 0, 6, 0, 0, 2, 8, 6},
      {1, 1, 0, 0, 1, 1, 42, 0, 0, 4, 0, 0, 1, 8, 6}},
     6,
     7,
     0,
     40,
     1,
     1},
    // Bell: inharmonic 7:2 ratio, instant strike, long ring.
    {{{7, 2, 28, 1, 3, 2, 63, 0, 0, 12, 0, 6, 8, 4, 3},
      {2, 0, 0, 0, 2, 2, 63, 0, 0, 7, 0, 3, 4, 3, 3}},
     0,
     6,
     0,
     0,
     0,
     0},
    // Bass: a plucked attack that decays into a round low tone.
    {{{1, 0, 24, 2, 0, 0, 63, 0, 0, 30, 0, 20, 10, 10, 8},
      {1, 0, 0, 1, 0, 0, 63, 0, 0, 12, 0, 8, 2, 10, 8}},
     5,
     7,
     0,
     0,
     0,
     0},
    // Organ: steady drawbar tone with vibrato and a touch of tremolo.
    {{{2, 0, 40, 0, 0, 0, 63, 0, 0, 0, 1, 0, 0, 10, 10},
      {1, 0, 0, 0, 0, 0, 63, 0, 0, 0, 0, 0, 0, 10, 10}},
     3,
     6,
     1,
     10,
     1,
     1},
};

}  // namespace

const VoiceData kFactoryVoices[kVoiceMemoryCount] = {
    EncodeFmVoice(kPatches[0]), EncodeFmVoice(kPatches[1]), EncodeFmVoice(kPatches[2]),
    EncodeFmVoice(kPatches[3]), EncodeFmVoice(kPatches[4]),
};
