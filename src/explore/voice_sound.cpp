/*
 * Plays one note of the voice on a restarted engine and scans the output in blocks, giving up
 * early once a sample is loud enough. The note is released only if the held part stayed silent, so
 * a voice heard only after key-up still counts.
 */
#include "explore/voice_sound.h"

#include <cmath>

#include "instrument/fm_engine.h"

namespace {

constexpr int kCheckRate = kFmDefaultSampleRate;
constexpr int kCheckBlock = 256;

// Renders up to seconds; true at the first sample at or above the peak.
bool RendersSound(FmEngine& engine, double seconds) {
  // Two floats per frame, hence the scan over 2 * frames.
  float block[2 * kCheckBlock];
  for (int left = static_cast<int>(seconds * kCheckRate); left > 0; left -= kCheckBlock) {
    const int frames = left < kCheckBlock ? left : kCheckBlock;
    FmRender(engine, block, frames);
    for (int i = 0; i < 2 * frames; ++i)
      if (std::fabs(block[i]) >= kSilentPeak) return true;
  }
  return false;
}

}  // namespace

bool VoiceSounds(FmEngine& engine, const VoiceData& voice) {
  FmStart(engine, kCheckRate);
  FmPost(engine, MakeFmStoreVoice(0, voice.bytes));
  FmPost(engine, MakeFmProgramChange(0, kFmFirstProgram));
  FmPost(engine, MakeFmNoteOn(0, kSoundCheckNote, kSoundCheckVelocity));
  if (RendersSound(engine, kSoundCheckHoldSeconds)) return true;
  FmPost(engine, MakeFmNoteOff(0, kSoundCheckNote));
  return RendersSound(engine, kSoundCheckReleaseSeconds);
}
