#pragma once
// Sending voices to the instrument's voice memories, and the audition: the
// voice sent to memory 0 and played, then what follows every audition.
#include "core/kept_voices.h"
#include "core/voice_bank.h"
#include "midi/voice_memories.h"

// The memories the program plays: the audition's, then those KEEP sends,
// which the keyboard's split plays.
constexpr int kPlayedMemories = kAuditionMemory + 1 + kKeepSlots;

// The program change that plays memory n on its channel.
void SendProgramChange(int memory);
// Memories 1 and 2 onto channels 2 and 3, which the keyboard's split plays.
void SendSplitProgramChanges();
// The voice's dump for memory n, then its program change.
void SendVoiceToMemory(const VoiceData& voice, int memory);
// Ends the audition note still sounding, sends the voice to memory 0, plays
// the audition note and runs the audition hook.
void AuditionVoice(const VoiceData& voice);
