#pragma once
// For a library too large to compare every sound at each question: an
// approximate nearest-neighbour graph (hnswlib's) over the library's
// distinct sounds by --like's own distance (LikeDistance), which finds the
// nearest sounds by visiting a few thousand of them.
#include <cstdint>
#include <memory>
#include <vector>

#include "library/library_index.h"

// From this many distinct sounds on, --like asks the graph: below it the
// whole library is compared within the time a question may take.
constexpr size_t kSoundIndexFrom = 200000;

// The graph over index's sounds (each sound's fields from its first
// voice), built on threads threads. It reads index.features and
// index.voices at each search: they must not change under it.
SoundIndexHandle BuildSoundIndex(const LibraryIndex& index, unsigned threads);

struct SoundHit {
  int32_t sound;  // in LibraryIndex::features
  float distance;
};
// The count sounds nearest by LikeDistance, nearest first. One search at a
// time.
std::vector<SoundHit> SearchSoundIndex(SoundIndex& sounds, const LibraryIndex& index,
                                       const SoundFeatures& features, const VoiceData& voice,
                                       int count);
// The voices of one sound, in index.voices.
void AppendSoundVoices(const SoundIndex& sounds, int32_t sound, std::vector<uint32_t>& voices);
