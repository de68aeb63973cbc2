#pragma once
// The catalogue's voices in memory, as the queries read them: the files,
// one row per voice with what the distances need, and the sound features
// of each fingerprint that has them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/voice_bank.h"
#include "core/voice_fields.h"
#include "files/voice_bytes.h"
#include "library/sound_features.h"
#include "library/voice_prints.h"

struct LibraryFile {
  std::string path;  // on disk, absolute
  VoiceFileKind kind;
};

constexpr int32_t kNoFeatures = -1;
constexpr uint8_t kNoCategory = 0xFF;

// 72 bytes, a million of them in a large library: SoundingFields of data
// is kept in its 40 low bits (VoiceSounding), beside the name's padding.
struct LibraryVoice {
  uint32_t file;  // in LibraryIndex::files
  uint16_t slot;  // from 1
  VoiceName name;
  VoiceData data;
  uint8_t soundingHigh;  // SoundingFields' bits 32 to 39
  VoiceFingerprint fingerprint;
  uint32_t soundingLow;  // SoundingFields' bits 0 to 31
  int32_t features;      // in LibraryIndex::features, or kNoFeatures
};
static_assert(kVoiceFieldCount <= 40 && sizeof(LibraryVoice) == 72);

inline uint64_t VoiceSounding(const LibraryVoice& voice) {
  return uint64_t{voice.soundingHigh} << 32 | voice.soundingLow;
}
inline void SetVoiceSounding(LibraryVoice& voice, uint64_t sounding) {
  voice.soundingLow = static_cast<uint32_t>(sounding);
  voice.soundingHigh = static_cast<uint8_t>(sounding >> 32);
}

// A tag on the voices of one fingerprint; place orders a tag's voices.
struct LibraryTag {
  std::string tag;  // code page 437
  VoiceFingerprint fingerprint;
  int64_t place;
};

// Voices of one name, one after another in LibraryIndex::byName: Find
// judges a name once for all its voices.
struct NameRun {
  VoiceName folded;  // the name as Find compares it (FoldName)
  uint32_t end;      // in byName, past the run's last voice
};

// The graph over a large library's sounds (library/sound_index.h).
struct SoundIndex;
struct SoundIndexFree {
  void operator()(SoundIndex* index) const;
};
using SoundIndexHandle = std::unique_ptr<SoundIndex, SoundIndexFree>;

struct LibraryIndex {
  std::vector<LibraryFile> files;
  std::vector<LibraryVoice> voices;
  std::vector<SoundFeatures> features;
  // Per features: the sound's VoiceCategory as the scan stored it by the
  // current labelled set, or kNoCategory (library/categories.h asks).
  std::vector<uint8_t> categories;
  std::vector<LibraryTag> tags;  // by tag, then place
  SoundIndexHandle sounds;       // none: --like compares every sound
  // The voices by name, then file path and slot: Find's order among names
  // that hold its text alike, made once as the index is loaded so that a
  // Find typed key by key sorts nothing. Empty: Find sorts for itself.
  std::vector<uint32_t> byName;
  std::vector<NameRun> nameRuns;  // byName's runs; empty: Find judges every voice
};

// The voices of index by name (bytes), then file path, then slot.
std::vector<uint32_t> SortVoicesByName(const LibraryIndex& index);
// byName and its runs of one name made, as the index is loaded.
void OrderVoicesByName(LibraryIndex& index);

// A voice row's columns as the catalogue stores them: false, with voice
// unchanged, when they cannot be one (a data column that is not 32 bytes,
// a name longer than 16, a slot out of range).
bool DecodeVoiceRow(int64_t slot, const void* name, int nameBytes, const void* data, int dataBytes,
                    LibraryVoice& voice);
// A features column: false unless it is kFeatureBytes long.
bool DecodeFeatureRow(const void* bytes, int size, SoundFeatures& features);
