#pragma once
// For a library too large to compare every sound at each question: an
// approximate nearest-neighbour graph (hnswlib's) over the library's
// distinct sounds by --like's own distance (LikeDistance), which finds the
// nearest sounds by visiting a few thousand of them. It is kept in a file
// beside the catalogue, each sound named by its fingerprint, so that it
// holds whatever order the catalogue loads its sounds in.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "library/catalogue.h"
#include "library/library_index.h"
#include "platform/disk_names.h"

// From this many distinct sounds on, a scan keeps the graph and --like asks
// it: below it the whole library is compared exactly within about 40 ms, and
// a library of 200,000 voices stays without the graph's memory (about 175
// bytes a sound), which the window's memory has no room for.
constexpr size_t kSoundIndexFrom = 200000;

// What a build reports and obeys while it runs on other threads.
struct SoundIndexWork {
  std::atomic<int>* due = nullptr;          // sounds to place
  std::atomic<int>* added = nullptr;        // sounds placed in the graph so far
  const std::atomic<bool>* stop = nullptr;  // set: the build ends unfinished
};

// The graph over index's sounds that have voices (each sound's fields from
// its first voice), built on threads threads; none when stopped. It reads
// index.features and index.voices at each search: they must not change
// under it.
SoundIndexHandle BuildSoundIndex(const LibraryIndex& index, unsigned threads,
                                 const SoundIndexWork& work = {});

struct SoundHit {
  int32_t sound;  // in LibraryIndex::features
  float distance;
};
// How many sounds a search keeps in view as it walks the graph: measured by
// bench_library_outside's recall row (the ten nearest against the whole
// library's) and its query time.
constexpr size_t kSoundSearchBreadth = 300;
// The count sounds nearest by LikeDistance, nearest first. One search at a
// time.
std::vector<SoundHit> SearchSoundIndex(SoundIndex& sounds, const LibraryIndex& index,
                                       const SoundFeatures& features, const VoiceData& voice,
                                       int count, size_t breadth = kSoundSearchBreadth);
// The voices of one sound, in index.voices.
void AppendSoundVoices(const SoundIndex& sounds, int32_t sound, std::vector<uint32_t>& voices);
// How many sounds the graph holds.
size_t CountIndexedSounds(const SoundIndex& sounds);

// ---- The graph's file ------------------------------------------------------

// Beside the catalogue at catalogue: its name with ".sounds" added.
DiskPath SoundIndexPath(const DiskPath& catalogue);

// The checksum the file's header keeps over the bytes after it.
uint64_t HashSoundIndexBytes(const uint8_t* bytes, size_t size);

// Written whole and then put in place: a reader sees the old file or the new.
bool SaveSoundIndex(const SoundIndex& sounds, const DiskPath& path);

enum class SoundIndexFile : uint8_t {
  Loaded,
  Absent,
  Damaged,  // not a graph file, cut short, a checksum or a link that fails
  Stale,    // made by another version of the engine, the features or the distance
  Partial,  // a sound it holds is gone from the library, or one is not in it
};
// The graph in the file at path for index. Only Loaded gives one: a graph
// that does not hold exactly index's sounds is never used. With older set,
// a Partial graph whose every sound is still in index is kept there with
// the sounds it lacks listed in missing (index.features), for
// ExtendSoundIndex.
struct SoundIndexLoad {
  SoundIndexFile file = SoundIndexFile::Absent;
  SoundIndexHandle sounds;
  std::vector<int32_t> missing;
};
SoundIndexLoad LoadSoundIndex(const DiskPath& path, const LibraryIndex& index, bool older = false);

// A graph LoadSoundIndex kept with its missing sounds added to it.
bool ExtendSoundIndex(SoundIndex& sounds, const LibraryIndex& index,
                      const std::vector<int32_t>& missing, unsigned threads,
                      const SoundIndexWork& work = {});

// After a scan of the catalogue at path: the graph file beside it made to
// hold the library's sounds when there are from or more of them (the file's
// graph extended when it only lacks sounds, built anew otherwise), and
// removed below that. changed: the scan read or dropped a file or measured
// a sound; an unchanged library's graph file is left as it is (each load
// checks it whole, and removes one it cannot use). False when the catalogue
// could not be read, the build was stopped or the file not written.
bool KeepSoundIndex(Catalogue& catalogue, const DiskPath& path, bool changed, size_t from,
                    unsigned threads, const SoundIndexWork& work = {});
