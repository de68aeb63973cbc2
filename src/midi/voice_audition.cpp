/*
 * Fills and selects the instrument's voice memories by writing to the MPU port. An audition does
 * this for memory 0, after the old note has ended and before the new one starts.
 */
#include "midi/voice_audition.h"

#include "midi/audition_hook.h"
#include "midi/audition_note.h"
#include "midi/mpu.h"
#include "midi/voice_dump.h"

namespace {

constexpr uint8_t kProgramChange = 0xC0;  // on channel 1; + n for channel n + 1

}  // namespace

void SendProgramChange(int memory) {
  // Memory 2 goes out as C2 66: channel 3, program 102.
  MpuWriteData(static_cast<uint8_t>(kProgramChange + ChannelOfMemory(memory)));
  MpuWriteData(static_cast<uint8_t>(ProgramOfMemory(memory)));
}

void SendSplitProgramChanges() {
  for (int memory = kAuditionMemory + 1; memory < kPlayedMemories; ++memory)
    SendProgramChange(memory);
}

void SendVoiceToMemory(const VoiceData& voice, int memory) {
  SendVoiceDump(voice, static_cast<uint8_t>(memory));
  SendProgramChange(memory);
}

void AuditionVoice(const VoiceData& voice) {
  EndAuditionNote();
  SendVoiceToMemory(voice, kAuditionMemory);
  PlayAuditionNote();
  RunAuditionHook();
}
