/*
 * Plays the built-in instrument for a host by keeping records of memories, bank set, programs and
 * channels, and posting engine events to match them. A program number becomes a source (a memory
 * or a bank voice), SlotFor finds or loads an engine memory for it, and channelSlot ties the
 * channel to that slot. Field edits and stored voices change the record first, then StoreSource
 * passes it on. Reset and restore fill the records, and TellEngine then rebuilds the engine side
 * from them.
 */
#include "plugin/plugin_core.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/voice_bytes.h"
#include "instrument/factory_voices.h"
#include "midi/synth_messages.h"
#include "plugin/plugin_uris.h"

namespace {

// Memory programs come first. Bank programs count from kPluginBankSource: with ten bank voices,
// program 3 is source 5 + 3 = 8 and program 10 has no source.
int SourceOfProgram(const PluginCore& core, int program) {
  const int memory = MemoryOfProgram(program);
  if (memory != kNoMemory) return memory;
  if (program < core.bank.count) return kPluginBankSource + program;
  return kPluginNoSource;
}

// source must not be kPluginNoSource, as -1 would index before the memories. Sources 0 to 4 are
// memories; 8 is bank voice 3.
const VoiceData& SourceVoice(const PluginCore& core, int source) {
  if (source < kPluginBankSource) return core.memories[source];
  return core.bank.voices[source - kPluginBankSource].data;
}

VoiceData& SourceVoice(PluginCore& core, int source) {
  if (source < kPluginBankSource) return core.memories[source];
  return core.bank.voices[source - kPluginBankSource].data;
}

void Post(PluginCore& core, const FmEvent& event, int frame) {
  FmPost(*core.engine, FmAtFrame(event, frame));
}

// The asking channel is left out, so a slot that it alone plays counts as free for its next voice.
bool SlotPlayedByOthers(const PluginCore& core, int slot, int channel) {
  for (int c = 0; c < kFmChannels; ++c)
    if (c != channel && core.channelSlot[c] == slot) return true;
  return false;
}

// The engine memory that holds source for the channel: the one that holds it
// already, else the longest unused one no other channel plays, else the
// longest unused of all (its channels then play the new voice: only five
// voices sound at once).
int SlotFor(PluginCore& core, int source, int channel, int frame) {
  for (int s = 0; s < kPluginSlots; ++s)
    if (core.slotSource[s] == source) return s;
  int best = -1;
  // The second pass searches only when other channels play every slot. Of three slots used at 4, 9
  // and 2, with the last played elsewhere, the first pass takes the one at 4; on a tie the lower
  // slot number stays.
  for (int pass = 0; pass < 2 && best < 0; ++pass)
    for (int s = 0; s < kPluginSlots; ++s) {
      if (pass == 0 && SlotPlayedByOthers(core, s, channel)) continue;
      if (best < 0 || core.slotUsed[s] < core.slotUsed[best]) best = s;
    }
  core.slotSource[best] = static_cast<int8_t>(source);
  Post(core, MakeFmStoreVoice(best, SourceVoice(core, source).bytes), frame);
  return best;
}

// Makes the channel current even when the program plays nothing, so a caller that replays programs
// must put currentChannel back afterwards.
void PlayProgram(PluginCore& core, int channel, int program, int frame) {
  core.programs[channel] = static_cast<uint8_t>(program);
  core.currentChannel = static_cast<uint8_t>(channel);
  ++core.changes;
  const int source = SourceOfProgram(core, program);
  if (source == kPluginNoSource) {
    core.channelSlot[channel] = -1;
    Post(core, MakeFmChannelMemory(channel, kNoMemory), frame);
    return;
  }
  const int slot = SlotFor(core, source, channel, frame);
  core.slotUsed[slot] = ++core.clock;
  core.channelSlot[channel] = static_cast<int8_t>(slot);
  Post(core, MakeFmChannelMemory(channel, slot), frame);
}

// The source's voice changed: the engine memory holding it takes it.
void StoreSource(PluginCore& core, int source, int frame) {
  ++core.changes;
  for (int s = 0; s < kPluginSlots; ++s)
    if (core.slotSource[s] == source)
      Post(core, MakeFmStoreVoice(s, SourceVoice(core, source).bytes), frame);
}

// Goes by the slot, not the program: once another channel has taken the slot over, the fields show
// the voice this channel really plays.
int CurrentSource(const PluginCore& core) {
  const int slot = core.channelSlot[core.currentChannel];
  return slot < 0 ? kPluginNoSource : core.slotSource[slot];
}

// Every engine memory and channel told again, from the records.
void TellEngine(PluginCore& core) {
  Post(core, MakeFmAllNotesOff(), 0);
  for (int s = 0; s < kPluginSlots; ++s) {
    core.slotSource[s] = static_cast<int8_t>(s);  // the memories, as at power-on
    core.slotUsed[s] = 0;
    Post(core, MakeFmStoreVoice(s, core.memories[s].bytes), 0);
  }
  // The memories' programs first, so that they keep the engine memory of
  // their own number and the bank voices take the others.
  const uint8_t current = core.currentChannel;
  // Each channel matches one pass. One on program 102 finds source 2 already in slot 2 during the
  // first; the bank voices then look for slots no other channel plays.
  for (int pass = 0; pass < 2; ++pass)
    for (int c = 0; c < kFmChannels; ++c)
      if ((MemoryOfProgram(core.programs[c]) != kNoMemory) == (pass == 0))
        PlayProgram(core, c, core.programs[c], 0);
  core.currentChannel = current;
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, char* message, int size) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) {
    std::snprintf(message, size, "cannot open %s: %s", path, std::strerror(errno));
    return false;
  }
  // The extra byte shows that a file is too large without asking its size: 1048576 bytes pass,
  // 1048577 are refused.
  bytes.resize(kPluginFileBytesMax + 1);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  // A short count can mean the end of the file or an error; the stream must be asked before it is
  // closed.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    std::snprintf(message, size, "cannot read %s", path);
    return false;
  }
  if (got > kPluginFileBytesMax) {
    std::snprintf(message, size, "%s is larger than a bank (over %zu bytes)", path,
                  kPluginFileBytesMax);
    return false;
  }
  bytes.resize(got);
  return true;
}

}  // namespace

std::unique_ptr<PluginCore> MakePluginCore(int sampleRate) {
  auto core = std::make_unique<PluginCore>();
  core->engine = MakeFmEngine();
  core->sampleRate = sampleRate;
  ResetPluginCore(*core);
  return core;
}

void ResetPluginCore(PluginCore& core) {
  FmStart(*core.engine, core.sampleRate);
  std::copy(std::begin(kFactoryVoices), std::end(kFactoryVoices), core.memories);
  // Emptied first because ReadPluginBankBytes keeps the path already in its target; the example
  // set so gets an empty one.
  core.bank = PluginBankSet{};
  ReadPluginBankBytes(kDefaultBankSet, sizeof kDefaultBankSet, true, core.bank);
  std::fill(std::begin(core.programs), std::end(core.programs), ProgramOfMemory(0));
  std::fill(std::begin(core.channelSlot), std::end(core.channelSlot), -1);
  core.clock = 0;
  core.currentChannel = 0;
  core.changes = 0;
  // Needs the engine started and channelSlot cleared. It raises changes once per channel, so the
  // counter is not 0 after a reset.
  TellEngine(core);
}

void PlayPluginMidi(PluginCore& core, const uint8_t* message, int count, int frame) {
  const SynthMessage m = ReadSynthMessage(message, count);
  switch (m.kind) {
    case SynthMessageKind::kNote:
      Post(core,
           m.on ? MakeFmNoteOn(m.channel, m.note, m.velocity) : MakeFmNoteOff(m.channel, m.note),
           frame);
      break;
    case SynthMessageKind::kProgram:
      PlayProgram(core, m.channel, m.program, frame);
      break;
    case SynthMessageKind::kAllNotesOff:
      Post(core, MakeFmAllNotesOff(m.channel), frame);
      break;
    case SynthMessageKind::kController:
      Post(core, MakeFmController(m.channel, m.controller, m.value), frame);
      break;
    case SynthMessageKind::kPitchBend:
      Post(core, MakeFmPitchBend(m.channel, m.bend), frame);
      break;
    case SynthMessageKind::kStoreVoice:
      // The record is written first because StoreSource posts what it finds there.
      core.memories[m.memory] = m.voice;
      StoreSource(core, m.memory, frame);
      break;
    case SynthMessageKind::kIgnored:
      break;
  }
}

// The engine writes left and right in turn, so frame 3 lies at 6 and 7. More than
// kPluginRenderFrames frames would overrun stereo.
void RenderPlugin(PluginCore& core, float* left, float* right, int frames) {
  FmRender(*core.engine, core.stereo, frames);
  for (int i = 0; i < frames; ++i) {
    left[i] = core.stereo[2 * i];
    right[i] = core.stereo[2 * i + 1];
  }
}

int PluginLatencyFrames(const PluginCore& core) {
  return FmLatencyFrames(*core.engine);
}

int ShownFieldValue(const VoiceData& voice, VoiceFieldId id) {
  const int stored = ReadVoiceField(voice, id);
  if (kVoiceFields[id].display == FieldDisplay::LevelInverse)
    return kLevelSilent - PlayedLevel(stored);
  return ClampVoiceField(id, stored);
}

int PluginFieldValue(const PluginCore& core, VoiceFieldId id) {
  const VoiceData* voice = CurrentPluginVoice(core);
  return voice ? ShownFieldValue(*voice, id) : ShownFieldValue(kFactoryVoices[0], id);
}

bool SetPluginField(PluginCore& core, VoiceFieldId id, int shown, int frame) {
  const int source = CurrentSource(core);
  if (source == kPluginNoSource) return false;
  VoiceData& voice = SourceVoice(core, source);
  const int value = ClampVoiceField(id, shown);
  // Compared as shown, so a host repeating the same value posts no event and leaves changes alone.
  if (ShownFieldValue(voice, id) == value) return false;
  const bool level = kVoiceFields[id].display == FieldDisplay::LevelInverse;
  // Turns a shown level back into the stored one: a shown kLevelSilent is written as 0.
  WriteVoiceField(voice, id, level ? kLevelSilent - value : value);
  StoreSource(core, source, frame);
  return true;
}

const VoiceData* CurrentPluginVoice(const PluginCore& core) {
  const int source = CurrentSource(core);
  return source == kPluginNoSource ? nullptr : &SourceVoice(core, source);
}

bool ReadPluginBankBytes(const uint8_t* bytes, size_t size, bool bankFile, PluginBankSet& out) {
  PluginBankSet read;
  if (bankFile) {
    // The one reader of a file's voices takes a bank's records 16 at a time.
    constexpr size_t kChunk = static_cast<size_t>(kSlotCount) * kBankRecordBytes;
    // Goes on past the 64th voice to count the rest: 70 whole records come as 16, 16, 16, 16 and
    // 6, and those last 6 end up in leftOut.
    for (size_t at = 0; at < size; at += kChunk) {
      const FileVoices chunk = ReadVoicesOfBytes(bytes + at, std::min(kChunk, size - at), true);
      for (const FileVoice& v : chunk.voices) {
        if (read.count == kPluginBankVoices) {
          ++read.leftOut;
          continue;
        }
        read.voices[read.count++] = {v.data, v.name};
      }
    }
  } else {
    const FileVoices found = ReadVoicesOfBytes(bytes, size, false);
    for (const FileVoice& v : found.voices) {
      if (read.count == kPluginBankVoices) {
        ++read.leftOut;
        continue;
      }
      read.voices[read.count++] = {v.data, v.name};
    }
  }
  if (read.count == 0) return false;
  // The bytes carry no file name, so the old path stays until the caller sets its own.
  std::memcpy(read.path, out.path, sizeof read.path);
  out = read;
  return true;
}

bool ReadPluginBankFile(const char* path, PluginBankSet& out, char* message, int messageSize) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, message, messageSize)) return false;
  if (!ReadPluginBankBytes(bytes.data(), bytes.size(), HasBankFileSuffix(path), out)) {
    std::snprintf(message, messageSize,
                  HasBankFileSuffix(path) ? "%s holds no whole voice record: not a bank"
                                          : "%s holds no valid voice message",
                  path);
    return false;
  }
  std::snprintf(out.path, sizeof out.path, "%s", path);
  if (out.leftOut > 0)
    std::snprintf(message, messageSize, "%s: %d voices loaded, %zu more left out", path, out.count,
                  out.leftOut);
  else
    std::snprintf(message, messageSize, "%s: %d voices loaded", path, out.count);
  return true;
}

void UsePluginBankSet(PluginCore& core, const PluginBankSet& set) {
  core.bank = set;
  ++core.changes;
  // The channels on programs 0 to 63 play the new set's voices.
  for (int s = 0; s < kPluginSlots; ++s)
    if (core.slotSource[s] >= kPluginBankSource) core.slotSource[s] = kPluginNoSource;
  // All are cleared before any is replayed, so slots held for the old bank programs count as free.
  for (int c = 0; c < kFmChannels; ++c)
    if (core.programs[c] < kPluginBankVoices) core.channelSlot[c] = -1;
  const uint8_t current = core.currentChannel;
  for (int c = 0; c < kFmChannels; ++c)
    if (core.programs[c] < kPluginBankVoices) PlayProgram(core, c, core.programs[c], 0);
  core.currentChannel = current;
}

void SavePluginState(const PluginCore& core, PluginState& state) {
  std::memset(&state, 0, sizeof state);
  for (int p = 0; p < core.bank.count; ++p)
    BuildBankRecord(core.bank.voices[p], state.bankRecords + p * kBankRecordBytes);
  state.bankCount = core.bank.count;
  std::memcpy(state.bankPath, core.bank.path, sizeof state.bankPath);
  for (int n = 0; n < kVoiceMemoryCount; ++n)
    std::memcpy(state.memories + n * kVoiceBytes, core.memories[n].bytes, kVoiceBytes);
  std::memcpy(state.programs, core.programs, sizeof state.programs);
  state.currentChannel = core.currentChannel;
}

void RestorePluginState(PluginCore& core, const PluginState& state, PluginStateParts parts) {
  if (parts.bank) {
    PluginBankSet set;
    // The count comes from a stored state, so it is held to 0 to 64 before it sets how much is
    // read. With 0 no voice is found and the core keeps its present bank.
    const size_t size =
        static_cast<size_t>(std::clamp(state.bankCount, 0, kPluginBankVoices)) * kBankRecordBytes;
    if (ReadPluginBankBytes(state.bankRecords, size, true, set)) {
      std::memcpy(set.path, state.bankPath, sizeof set.path);
      set.path[kPluginPathMax - 1] = 0;
      core.bank = set;
    }
  }
  if (parts.memories)
    for (int n = 0; n < kVoiceMemoryCount; ++n)
      std::memcpy(core.memories[n].bytes, state.memories + n * kVoiceBytes, kVoiceBytes);
  // The masks here and below keep programs within 0 to 127 and the channel within 0 to 15: a
  // stored 130 becomes program 2.
  if (parts.programs)
    for (int c = 0; c < kFmChannels; ++c) core.programs[c] = state.programs[c] & 0x7F;
  if (parts.currentChannel) core.currentChannel = static_cast<uint8_t>(state.currentChannel & 0x0F);
  std::fill(std::begin(core.channelSlot), std::end(core.channelSlot), -1);
  TellEngine(core);
}

void PluginFieldSymbol(VoiceFieldId id, char* out, int size) {
  static constexpr const char* kPrefix[] = {"mod_", "car_", ""};
  const VoiceField& field = kVoiceFields[id];
  int n = std::snprintf(out, size, "%s%s", kPrefix[static_cast<int>(field.op)], field.name);
  // n is the length the whole text needs and can exceed size, hence both limits. A modulator field
  // named LEVEL gives mod_level.
  for (int i = 0; i < n && i < size; ++i)
    out[i] = static_cast<char>(out[i] >= 'A' && out[i] <= 'Z' ? out[i] - 'A' + 'a' : out[i]);
}

void PluginFieldLabel(VoiceFieldId id, char* out, int size) {
  static constexpr const char* kPrefix[] = {"Modulator ", "Carrier ", ""};
  const VoiceField& field = kVoiceFields[id];
  std::snprintf(out, size, "%s%s", kPrefix[static_cast<int>(field.op)], field.name);
}

void PluginFieldUri(VoiceFieldId id, char* out, int size) {
  char symbol[32];
  PluginFieldSymbol(id, symbol, sizeof symbol);
  std::snprintf(out, size, "%s%s", TAVREL_LV2_PREFIX, symbol);
}
