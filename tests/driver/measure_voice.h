#pragma once
// One voice's sound features, measured as the library's scan measures them.
#include "library/sound_features.h"

inline SoundFeatures MeasureOne(const VoiceData& v) {
  FeatureRenderer* r = MakeFeatureRenderer();
  SoundFeatures f;
  MeasureVoice(*r, v, f);
  FreeFeatureRenderer(r);
  return f;
}
