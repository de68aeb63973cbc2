#pragma once
// The names the plug-in's bundle and its LV2 face share: its URI, its
// ports in order, its properties and state keys.
#include "core/voice_fields.h"

#define TAVREL_LV2_URI "https://tavrel.example.org/lv2/instrument"
#define TAVREL_LV2_PREFIX TAVREL_LV2_URI "#"

constexpr const char* kPluginUri = TAVREL_LV2_URI;
constexpr const char* kPluginBankUri = TAVREL_LV2_PREFIX "bank";  // the bank file, patch:writable
constexpr const char* kPluginStateVersionUri = TAVREL_LV2_PREFIX "stateVersion";
constexpr const char* kPluginStateBankUri = TAVREL_LV2_PREFIX "bankRecords";
constexpr const char* kPluginStateMemoriesUri = TAVREL_LV2_PREFIX "memories";
constexpr const char* kPluginStateProgramsUri = TAVREL_LV2_PREFIX "programs";
constexpr const char* kPluginStateChannelUri = TAVREL_LV2_PREFIX "currentChannel";

enum PluginPort : int {
  kPortControl,  // atom input: MIDI and patch messages
  kPortNotify,   // atom output: patch messages
  kPortLeft,
  kPortRight,
  kPortLatency,  // control output, always 0
  kPortFirstField,
  kPluginPortCount = kPortFirstField + kVoiceFieldCount
};
