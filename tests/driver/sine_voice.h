#pragma once
// A voice whose sound a test can predict: a plain sine at FREQ's ratio of the
// note's pitch (the modulator silent, the carrier at full level after a 1 ms
// attack, a fast release).
#include "core/voice_fields.h"
#include "driver/sound_measures.h"

inline VoiceData SineVoice(int freq = 1) {
  VoiceData v{};
  for (VoiceFieldId id : {kModFreq, kCarFreq}) WriteVoiceField(v, id, freq);
  for (VoiceFieldId id : {kModLo, kCarLo}) WriteVoiceField(v, id, 8);
  for (VoiceFieldId id : {kModAr, kCarAr, kModD1r, kCarD1r}) WriteVoiceField(v, id, 63);
  for (VoiceFieldId id : {kModRr, kCarRr, kModSrr, kCarSrr}) WriteVoiceField(v, id, 15);
  WriteVoiceField(v, kModLevel, kLevelSilent);
  WriteVoiceField(v, kCarLevel, kLevelLoudest);
  WriteVoiceField(v, kGlobalLevel, 7);
  return v;
}
