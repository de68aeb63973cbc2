#pragma once
// The built-in instrument as a plug-in, free of any plug-in format: the FM
// engine at the host's rate behind the synthesizer's answers (a voice
// message stores memory n, program 100 + n plays it, programs 0 to 63 play
// the voices of a bank set), the 36 voice fields as parameters of the voice
// the last program change chose, and the state a host keeps in its project.
// lv2_plugin.cpp is its LV2 face; another face needs only this header.
//
// Threads: PlayPluginMidi, SetPluginField, RenderPlugin and UsePluginBankSet
// on the audio thread (no allocation, lock or system call); ReadPluginBankFile
// on any thread; MakePluginCore, the state and ResetPluginCore while nothing renders.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/voice_data.h"
#include "core/voice_fields.h"
#include "files/bank_records.h"
#include "instrument/fm_engine.h"
#include "midi/voice_memories.h"

constexpr int kPluginBankVoices = 64;  // programs 0 to 63: four banks of 16
constexpr int kPluginPathMax = 4096;
constexpr size_t kPluginFileBytesMax = 1 << 20;  // a larger file is no bank
constexpr int kPluginRenderFrames = 256;         // the engine renders at most this at once
constexpr int kPluginStateVersion = 1;
// Engine memories: the channels' voices, each a memory or a bank voice.
constexpr int kPluginSlots = kFmMemories;

// The voices programs 0 to 63 play, and the file they came from.
struct PluginBankSet {
  VoiceSlot voices[kPluginBankVoices];
  int count = 0;       // programs from `count` on play nothing
  size_t leftOut = 0;  // whole voices of the file past the 64th
  char path[kPluginPathMax] = {};
};

// What a channel plays: memory n (0 to 4), bank voice kPluginBankSource + p, or nothing.
constexpr int kPluginBankSource = kVoiceMemoryCount;
constexpr int kPluginNoSource = -1;

struct PluginCore {
  FmEngineHandle engine;
  int sampleRate = kFmDefaultSampleRate;
  VoiceData memories[kVoiceMemoryCount];
  PluginBankSet bank;
  uint8_t programs[kFmChannels];
  int8_t slotSource[kPluginSlots];  // which voice each engine memory holds
  uint32_t slotUsed[kPluginSlots];  // when it was last chosen, to reuse the oldest
  int8_t channelSlot[kFmChannels];  // -1: the channel plays nothing
  uint32_t clock = 0;
  uint8_t currentChannel = 0;  // the last program change's: whose voice the fields are
  uint32_t changes = 0;        // raised whenever the state a host saves changed
  float stereo[2 * kPluginRenderFrames];
};

// Power-on at the sample rate: the factory voices in the memories, the
// example bank set (kDefaultBankSet), every channel on program 100.
std::unique_ptr<PluginCore> MakePluginCore(int sampleRate);
void ResetPluginCore(PluginCore& core);

// One whole MIDI message at a frame of the next RenderPlugin.
void PlayPluginMidi(PluginCore& core, const uint8_t* message, int count, int frame);
// Renders frames (at most kPluginRenderFrames) into left and right.
void RenderPlugin(PluginCore& core, float* left, float* right, int frames);
// How far behind its events the sound comes: the limiter's look-ahead, which
// the host is told so it can line the track up.
int PluginLatencyFrames(const PluginCore& core);

// The fields as a host shows them: a LEVEL as the editor prints it (99 loudest).
int PluginFieldValue(const PluginCore& core, VoiceFieldId id);
int ShownFieldValue(const VoiceData& voice, VoiceFieldId id);
// Sets a field of the current voice (clamped to its range) at a frame of the
// next RenderPlugin; the notes it plays take it at once. False when it already held it.
bool SetPluginField(PluginCore& core, VoiceFieldId id, int shown, int frame);
// The voice the fields show: the current channel's; nullptr when it plays none.
const VoiceData* CurrentPluginVoice(const PluginCore& core);

// Bank sets. A bank file (.480) gives its first 64 records; any other file
// its first 64 valid voice messages. False, with a message for the user,
// when the file cannot be read or holds no voice; `out` is then unchanged.
bool ReadPluginBankFile(const char* path, PluginBankSet& out, char* message, int messageSize);
bool ReadPluginBankBytes(const uint8_t* bytes, size_t size, bool bankFile, PluginBankSet& out);
// Takes the set: programs 0 to 63 play its voices from now on.
void UsePluginBankSet(PluginCore& core, const PluginBankSet& set);
// The 64 example voices, as a bank file's records.
extern const uint8_t kDefaultBankSet[kPluginBankVoices * kBankRecordBytes];

// The state a host keeps: the bank set as a bank file's records, the five
// memories, the programs of the channels and the current channel.
struct PluginState {
  uint8_t bankRecords[kPluginBankVoices * kBankRecordBytes];
  int bankCount;
  char bankPath[kPluginPathMax];
  uint8_t memories[kVoiceMemoryCount * kVoiceBytes];
  uint8_t programs[kFmChannels];
  int currentChannel;
};
void SavePluginState(const PluginCore& core, PluginState& state);
// Each part present is taken (a state of an older version may lack some);
// then the engine is told everything again, notes stopped.
struct PluginStateParts {
  bool bank, memories, programs, currentChannel;
};
void RestorePluginState(PluginCore& core, const PluginState& state, PluginStateParts parts);

// A field's port symbol and label, as the bundle's description names them,
// and its parameter's URI (the plug-in's, # the symbol).
void PluginFieldSymbol(VoiceFieldId id, char* out, int size);
void PluginFieldLabel(VoiceFieldId id, char* out, int size);
void PluginFieldUri(VoiceFieldId id, char* out, int size);
constexpr int kPluginFieldUriMax = 96;
