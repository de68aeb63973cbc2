#pragma once
// The library's questions, each a pure function over the voices in memory:
// by name, copies, same names, nearest by fields and nearest by sound.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/library_index.h"

struct LibraryHit {
  uint32_t voice;  // in LibraryIndex::voices
  float distance;  // 0 where the query has none
};

// Names that contain text, ignoring case over code page 437: the whole
// name first, then names that begin with it, then those with a word that
// begins with it, then the rest; alike ones by name, file and slot.
std::vector<LibraryHit> FindVoicesByName(const LibraryIndex& index, std::string_view text);

// The voices whose fingerprint carries tag (exactly as given): by name,
// file and slot as Find orders them, or with inPlace in the order the tag
// was given (a list's), copies of one sound together in file and slot
// order.
std::vector<LibraryHit> FindTaggedVoices(const LibraryIndex& index, std::string_view tag,
                                         bool inPlace);

// Each tag with how many of the library's voices carry it, by tag.
struct TagCount {
  std::string tag;
  int voices;
};
std::vector<TagCount> CountTags(const LibraryIndex& index);

// Groups of two or more voices with one fingerprint whatever their names,
// and groups of one name (trailing blanks aside) over two or more
// fingerprints; each group in file and slot order, the groups by their
// first member's name.
std::vector<std::vector<uint32_t>> FindDuplicates(const LibraryIndex& index);
std::vector<std::vector<uint32_t>> FindSameNames(const LibraryIndex& index);

// The count nearest voices to a voice, nearest first (ties by file and
// slot), by FieldDistance or by the distance of sound features. skip is a
// voice of the index left out (the query itself), or kNoVoice.
constexpr uint32_t kNoVoice = UINT32_MAX;
std::vector<LibraryHit> FindNearVoices(const LibraryIndex& index, const VoiceData& voice, int count,
                                       uint32_t skip);
// --like's distance: the sound's, and the distance by the scale fields
// (FieldDistance over the fields of kind Scale, kFieldsInLike per unit),
// the more so the further the sounds lie apart (once more per
// kSoundPerFields of the sound's distance, up to kSoundInFieldsMax of it:
// beyond, the fields weigh alike, so that the graph over a large library
// still finds its way), and kChoiceInLike for each
// choice (a FORM, COARSE, a switch) that differs: a modulator's LEVEL or
// FEEDBACK moved a little can change the measured sound more than another
// voice of that kind differs from it, and where the sound's parts reach
// their ceilings what is left of them is noise, so of the sounds alike the
// one made nearly the same way comes first. A choice weighs less than the
// sound's own part for it, which judges how far it moved the sound.
constexpr float kFieldsInLike = 1000;
constexpr float kSoundPerFields = 10;
constexpr float kSoundInFieldsMax = 150;
constexpr float kChoiceInLike = 200;
// Raised whenever LikeDistance changes: a sound graph kept with another
// version (library/sound_index.h) is made again.
constexpr int kLikeDistanceVersion = 2;
float LikeDistance(const SoundFeatures& a, const FieldPoint& pa, const SoundFeatures& b,
                   const FieldPoint& pb);
std::vector<LibraryHit> FindLikeVoices(const LibraryIndex& index, const SoundFeatures& features,
                                       const VoiceData& voice, int count, uint32_t skip);
