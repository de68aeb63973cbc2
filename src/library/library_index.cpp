/*
 * Checks and unpacks the catalogue's rows into index entries, and prepares the name order that
 * Find reads. The decoders take one row each; OrderVoicesByName works on the finished index and
 * must run again whenever its voices or files change, since byName holds voice numbers.
 */
#include "library/library_index.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>

namespace {

constexpr int64_t kSlotMax = 65535;

}  // namespace

bool DecodeVoiceRow(int64_t slot, const void* name, int nameBytes, const void* data, int dataBytes,
                    LibraryVoice& voice) {
  // All columns are checked before the first write, which is what leaves voice unchanged on
  // failure. A null name passes only with a length of 0.
  if (slot < 1 || slot > kSlotMax || nameBytes < 0 || nameBytes > kVoiceNameMax ||
      dataBytes != kVoiceBytes || (nameBytes > 0 && !name) || !data)
    return false;
  // The file number is not part of the row: voice.file is left for the caller to set.
  voice.slot = static_cast<uint16_t>(slot);
  voice.name.Assign({static_cast<const char*>(name), static_cast<size_t>(nameBytes)});
  std::memcpy(voice.data.bytes, data, kVoiceBytes);
  voice.fingerprint = FingerprintVoice(voice.data);
  SetVoiceSounding(voice, SoundingFields(voice.data));
  voice.features = kNoFeatures;
  return true;
}

bool DecodeFeatureRow(const void* bytes, int size, SoundFeatures& features) {
  if (size != kFeatureBytes || !bytes) return false;
  std::memcpy(features.bytes, bytes, kFeatureBytes);
  return true;
}

std::vector<uint32_t> SortVoicesByName(const LibraryIndex& index) {
  // Each file's place in path order: voices of one name compare no paths.
  std::vector<uint32_t> files(index.files.size());
  std::iota(files.begin(), files.end(), 0u);
  std::sort(files.begin(), files.end(),
            [&](uint32_t a, uint32_t b) { return index.files[a].path < index.files[b].path; });
  std::vector<uint32_t> place(files.size());
  // Turns the sorted list round, from place to file into file to place. Paths "b", "c", "a" sort
  // to files 2, 0, 1, so place becomes 1, 2, 0.
  for (uint32_t i = 0; i < files.size(); ++i) place[files[i]] = i;
  // The key carries the name's bytes, so that the sort compares without going back to the voices.
  struct Key {
    char name[kVoiceNameMax];
    uint8_t length;
    uint16_t slot;
    uint32_t file;  // its place
    uint32_t voice;
  };
  std::vector<Key> keys(index.voices.size());
  for (uint32_t v = 0; v < keys.size(); ++v) {
    const LibraryVoice& voice = index.voices[v];
    Key& k = keys[v];
    std::copy_n(voice.name.chars, voice.name.length, k.name);
    k.length = static_cast<uint8_t>(voice.name.length);
    k.slot = voice.slot;
    k.file = place[voice.file];
    k.voice = v;
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    const std::string_view na(a.name, a.length), nb(b.name, b.length);
    if (na != nb) return na < nb;
    return a.file != b.file ? a.file < b.file : a.slot < b.slot;
  });
  std::vector<uint32_t> order(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].voice;
  return order;
}

void OrderVoicesByName(LibraryIndex& index) {
  index.byName = SortVoicesByName(index);
  index.nameRuns.clear();
  const VoiceName* last = nullptr;
  for (uint32_t i = 0; i < index.byName.size(); ++i) {
    const VoiceName& name = index.voices[index.byName[i]].name;
    // Runs are cut by the name's own bytes, not its folded form: names that differ only in case
    // make two runs with equal folded text.
    if (!last || last->View() != name.View()) {
      index.nameRuns.push_back({{}, 0});
      index.nameRuns.back().folded.Assign(FoldName(name.View()));
    }
    last = &name;
    // The end moves on with each voice, and a run starts where the one before it ends.
    index.nameRuns.back().end = i + 1;
  }
  index.nameRuns.shrink_to_fit();
}
