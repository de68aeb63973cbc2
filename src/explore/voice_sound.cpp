/*
 * Decides whether a voice can be heard by playing one note and watching the samples: VoiceSounds
 * sets up the note, and RendersSound pulls blocks until a sample reaches the peak or the time is
 * up.
 */
#include "explore/voice_sound.h"

#include <chrono>
#include <cmath>

#include "instrument/fm_engine.h"
#include "midi/audition_note.h"
#include "midi/voice_memories.h"

namespace {

constexpr int kCheckRate = kFmDefaultSampleRate;
constexpr int kCheckBlock = 256;

// Renders up to seconds; true at the first sample at or above the peak.
bool RendersSound(FmEngine& engine, double seconds) {
  float block[2 * kCheckBlock];
  // The last block may be shorter: 600 frames are rendered as 256, 256 and 88.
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
  constexpr int channel = ChannelOfMemory(kAuditionMemory);
  constexpr double holdSeconds = std::chrono::duration<double>(kAuditionNoteLength).count();
  FmStart(engine, kCheckRate);
  // The voice is stored and its memory given to the channel before the note on, so that the note
  // plays this voice.
  FmPost(engine, MakeFmStoreVoice(kAuditionMemory, voice.bytes));
  FmPost(engine, MakeFmChannelMemory(channel, kAuditionMemory));
  FmPost(engine, MakeFmNoteOn(channel, kAuditionNote, kAuditionVelocity));
  if (RendersSound(engine, holdSeconds)) return true;
  FmPost(engine, MakeFmNoteOff(channel, kAuditionNote));
  return RendersSound(engine, kSoundCheckReleaseSeconds);
}
