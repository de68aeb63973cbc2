#pragma once
// Voices whose sound a test can predict, written through the editor's
// parameter map: a plain sine at the note's pitch (the modulator silent, the
// carrier at full level after a 1 ms attack, a fast release).
#include <cmath>

#include "core/voice_bank.h"
#include "editor/parameter_map.h"

// The editor's control codes of the fields set (the modulator's; the
// carrier's are the next row of controls).
inline void SetVoiceField(VoiceData& v, int code, int value) {
  WriteVoiceField(v, kParameterMap[code - 1].field, value);
}

inline VoiceData SineVoice(int freq = 1) {
  enum { kFreq = 1, kLo = 9, kHi = 11, kLevel = 15, kAr = 43, kD1l = 45, kD1r = 47 };
  enum { kD2r = 49, kRr = 51, kSrr = 53, kGlobalLevel = 35 };
  VoiceData v{};
  for (int carrier = 0; carrier < 2; ++carrier) {
    auto op = [carrier](int code) {
      return carrier == 0 ? code : code <= 16 ? code + 16 : code + 12;
    };
    SetVoiceField(v, op(kFreq), freq);
    SetVoiceField(v, op(kLo), 8);
    SetVoiceField(v, op(kHi), 0);
    SetVoiceField(v, op(kAr), 63);
    SetVoiceField(v, op(kD1l), 0);
    SetVoiceField(v, op(kD1r), 63);
    SetVoiceField(v, op(kD2r), 0);
    SetVoiceField(v, op(kRr), 15);
    SetVoiceField(v, op(kSrr), 15);
    SetVoiceField(v, op(kLevel), carrier == 0 ? 99 : 0);
  }
  SetVoiceField(v, kGlobalLevel, 7);
  return v;
}

inline double NoteHz(int note) {
  return 440.0 * std::exp2((note - 69) / 12.0);
}
