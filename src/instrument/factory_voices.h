#pragma once
// The voices the synthesizer's memories hold at power-on, in every face of
// the built-in instrument.
#include "core/voice_data.h"
#include "midi/voice_memories.h"

extern const VoiceData kFactoryVoices[kVoiceMemoryCount];
