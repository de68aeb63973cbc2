#include "library/sound_index.h"

// hnswlib's prefetches read the word past a full list of links above the
// ground: past the (4 × links + 4) × level + 1 bytes it asks malloc for,
// inside what malloc gives for them (rounded up to 16), so harmless, but a
// read out of bounds to the address sanitizer, under which they are left
// out (at a million voices the search took 2.8 ms with them, 3.6 without).
#if defined(__SANITIZE_ADDRESS__)
#define NO_MANUAL_VECTORIZATION
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NO_MANUAL_VECTORIZATION
#endif
#endif
#include <hnswlib/hnswlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "instrument/fm_engine.h"
#include "library/queries.h"
#include "platform/byte_files.h"

namespace {

// The graph's links per sound and the breadth of its build: measured as
// kSoundSearchBreadth is, and by the build's time.
constexpr size_t kLinks = 16;
constexpr size_t kBuildBreadth = 100;
constexpr size_t kSeed = 100;
// Each element of the graph holds its sound's place (and has it for its
// label); the one being asked about is this place, read from the query
// record.
constexpr int32_t kQueryPlace = -1;

// The file: a header, then each element in the graph's order: its sound's
// fingerprint, its level, its links on the ground level as hnswlib keeps
// them (a count, then maxM0 places in the graph) and those of each level
// above it (a count, then maxM). Native byte order: the file is a cache of
// this machine's, made again wherever it does not read.
constexpr char kFileMagic[8] = {'T', 'v', 'S', 'n', 'd', 'G', 'r', 'f'};
constexpr uint32_t kFileFormat = 1;
struct FileHeader {
  char magic[8];
  uint32_t format, engine, features, distance;
  uint32_t links, elements, topLevel, entry;
  uint64_t payload, checksum;
};
static_assert(sizeof(FileHeader) == 56);
// No graph of a few million elements reaches this level (one in 16 climbs
// each); a file that says more is damaged.
constexpr uint32_t kLevelMax = 24;
constexpr size_t kFileCap = size_t{1} << 36;

using Graph = hnswlib::HierarchicalNSW<float>;

// A search reads each sound's fields from its first voice at each distance
// rather than keeping them: the graph's memory a sound is then its links
// alone. Adding sounds asks for hundreds of distances a sound, so while it
// lasts every sound's fields are kept in fields (48 bytes a sound).
struct Points {
  const LibraryIndex* index = nullptr;
  const uint32_t* firstVoice = nullptr;  // per sound
  const FieldPoint* fields = nullptr;    // per sound, while adding
  SoundFeatures queryFeatures{};
  FieldPoint queryFields{};
};

FieldPoint PlaceSound(const Points& p, int32_t sound) {
  const LibraryVoice& v = p.index->voices[p.firstVoice[sound]];
  FieldPoint point;
  ReadPlayedValues(v.data, point.values);
  point.sounding = VoiceSounding(v);
  return point;
}

float Distance(const void* a, const void* b, const void* param) {
  const Points& p = *static_cast<const Points*>(param);
  const int32_t ia = *static_cast<const int32_t*>(a), ib = *static_cast<const int32_t*>(b);
  if (p.fields && ia != kQueryPlace && ib != kQueryPlace)
    return LikeDistance(p.index->features[ia], p.fields[ia], p.index->features[ib], p.fields[ib]);
  const SoundFeatures& fa = ia == kQueryPlace ? p.queryFeatures : p.index->features[ia];
  const FieldPoint pa = ia == kQueryPlace ? p.queryFields : PlaceSound(p, ia);
  const SoundFeatures& fb = ib == kQueryPlace ? p.queryFeatures : p.index->features[ib];
  const FieldPoint pb = ib == kQueryPlace ? p.queryFields : PlaceSound(p, ib);
  return LikeDistance(fa, pa, fb, pb);
}

// What hnswlib asks of a distance.
class LikeSpace : public hnswlib::SpaceInterface<float> {
 public:
  explicit LikeSpace(Points* points) : points_(points) {}
  size_t get_data_size() override { return sizeof(int32_t); }
  hnswlib::DISTFUNC<float> get_dist_func() override { return Distance; }
  void* get_dist_func_param() override { return points_; }

 private:
  Points* points_;
};

template <typename T>
void Append(std::vector<uint8_t>& bytes, const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  bytes.insert(bytes.end(), p, p + sizeof value);
}

}  // namespace

// FNV-1a over 64-bit words with a shift to fold the high bits down: a
// damaged byte anywhere changes it, at the speed of a copy.
uint64_t HashSoundIndexBytes(const uint8_t* bytes, size_t size) {
  uint64_t hash = 14695981039346656037ull;
  size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    hash = (hash ^ word) * 1099511628211ull;
    hash ^= hash >> 29;
  }
  for (; at < size; ++at) hash = (hash ^ bytes[at]) * 1099511628211ull;
  return hash;
}

struct SoundIndex {
  // Each sound's voices, a chain: its first, and from each voice the next.
  std::vector<uint32_t> firstVoice, nextVoice;
  Points points;
  LikeSpace space{&points};
  std::unique_ptr<Graph> graph;
};

void SoundIndexFree::operator()(SoundIndex* index) const {
  delete index;
}

namespace {

// The chains of voices, from index.
SoundIndexHandle ChainSounds(const LibraryIndex& index) {
  SoundIndexHandle s(new SoundIndex);
  s->points.index = &index;
  s->firstVoice.assign(index.features.size(), kNoVoice);
  s->points.firstVoice = s->firstVoice.data();
  s->nextVoice.assign(index.voices.size(), kNoVoice);
  for (uint32_t v = static_cast<uint32_t>(index.voices.size()); v-- > 0;) {
    const int32_t sound = index.voices[v].features;
    if (sound == kNoFeatures) continue;
    s->nextVoice[v] = s->firstVoice[static_cast<size_t>(sound)];
    s->firstVoice[static_cast<size_t>(sound)] = v;
  }
  return s;
}

// The sounds with voices: a sound no voice has any more is not looked for.
std::vector<int32_t> ListVoicedSounds(const SoundIndex& s) {
  std::vector<int32_t> sounds;
  for (size_t f = 0; f < s.firstVoice.size(); ++f)
    if (s.firstVoice[f] != kNoVoice) sounds.push_back(static_cast<int32_t>(f));
  return sounds;
}

// Adds the sounds on threads threads; false when stopped first.
bool AddSounds(SoundIndex& s, const std::vector<int32_t>& sounds, unsigned threads,
               const SoundIndexWork& work) {
  // Every voiced sound's fields, the graph's and those added, freed after.
  std::vector<FieldPoint> fields(s.firstVoice.size());
  for (size_t f = 0; f < fields.size(); ++f)
    if (s.firstVoice[f] != kNoVoice) fields[f] = PlaceSound(s.points, static_cast<int32_t>(f));
  s.points.fields = fields.data();
  std::atomic<size_t> next{0};
  std::atomic<bool> stopped{false};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < std::max(1u, threads); ++w)
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < sounds.size();) {
        if (work.stop && *work.stop) {
          stopped = true;
          return;
        }
        s.graph->addPoint(&sounds[i], static_cast<size_t>(sounds[i]));
        if (work.added) ++*work.added;
      }
    });
  for (std::thread& t : workers) t.join();
  s.points.fields = nullptr;
  return !stopped;
}

}  // namespace

SoundIndexHandle BuildSoundIndex(const LibraryIndex& index, unsigned threads,
                                 const SoundIndexWork& work) {
  SoundIndexHandle s = ChainSounds(index);
  const std::vector<int32_t> sounds = ListVoicedSounds(*s);
  s->graph = std::make_unique<Graph>(&s->space, std::max<size_t>(sounds.size(), 1), kLinks,
                                     kBuildBreadth, kSeed);
  if (!AddSounds(*s, sounds, threads, work)) return nullptr;
  return s;
}

bool ExtendSoundIndex(SoundIndex& s, const LibraryIndex& index, const std::vector<int32_t>& missing,
                      unsigned threads, const SoundIndexWork& work) {
  s.points.index = &index;
  s.graph->resizeIndex(s.graph->cur_element_count + missing.size());
  if (!AddSounds(s, missing, threads, work)) return false;
  return true;
}

std::vector<SoundHit> SearchSoundIndex(SoundIndex& s, const LibraryIndex& index,
                                       const SoundFeatures& features, const VoiceData& voice,
                                       int count, size_t breadth) {
  std::vector<SoundHit> hits;
  if (count <= 0 || s.graph->cur_element_count == 0) return hits;
  s.points.index = &index;
  s.points.queryFeatures = features;
  s.points.queryFields = PlaceVoice(voice);
  s.graph->setEf(std::max(breadth, static_cast<size_t>(count)));
  auto found = s.graph->searchKnn(&kQueryPlace, static_cast<size_t>(count));
  for (; !found.empty(); found.pop())
    hits.push_back({static_cast<int32_t>(found.top().second), found.top().first});
  std::reverse(hits.begin(), hits.end());
  return hits;
}

void AppendSoundVoices(const SoundIndex& s, int32_t sound, std::vector<uint32_t>& voices) {
  for (uint32_t v = s.firstVoice[static_cast<size_t>(sound)]; v != kNoVoice; v = s.nextVoice[v])
    voices.push_back(v);
}

size_t CountIndexedSounds(const SoundIndex& s) {
  return s.graph ? s.graph->cur_element_count : 0;
}

DiskPath SoundIndexPath(const DiskPath& catalogue) {
  return {catalogue.bytes + ".sounds"};
}

bool SaveSoundIndex(const SoundIndex& s, const DiskPath& path) {
  const Graph& g = *s.graph;
  const LibraryIndex& index = *s.points.index;
  std::vector<uint8_t> payload;
  for (size_t i = 0; i < g.cur_element_count; ++i) {
    int32_t place;
    std::memcpy(&place, g.getDataByInternalId(static_cast<hnswlib::tableint>(i)), sizeof place);
    Append(payload, index.voices[s.firstVoice[static_cast<size_t>(place)]].fingerprint);
    const auto level = static_cast<uint32_t>(g.element_levels_[i]);
    Append(payload, level);
    const auto* ground =
        reinterpret_cast<const uint8_t*>(g.get_linklist0(static_cast<hnswlib::tableint>(i)));
    payload.insert(payload.end(), ground, ground + g.size_links_level0_);
    if (level > 0) {
      const auto* upper = reinterpret_cast<const uint8_t*>(g.linkLists_[i]);
      payload.insert(payload.end(), upper, upper + level * g.size_links_per_element_);
    }
  }
  FileHeader h{};
  std::memcpy(h.magic, kFileMagic, sizeof h.magic);
  h.format = kFileFormat;
  h.engine = kFmEngineVersion;
  h.features = kSoundFeaturesVersion;
  h.distance = kLikeDistanceVersion;
  h.links = kLinks;
  h.elements = static_cast<uint32_t>(g.cur_element_count);
  h.topLevel = static_cast<uint32_t>(std::max(g.maxlevel_, 0));
  h.entry = g.enterpoint_node_;
  h.payload = payload.size();
  h.checksum = HashSoundIndexBytes(payload.data(), payload.size());
  ByteFileHandle file = CreateOwnByteFile(path);
  if (!file) return false;
  const auto* head = reinterpret_cast<const uint8_t*>(&h);
  for (size_t i = 0; i < sizeof h; ++i) WriteByteToFile(file.get(), head[i]);
  for (const uint8_t b : payload) WriteByteToFile(file.get(), b);
  return FinishByteFile(std::move(file));
}

namespace {

// One element as the file holds it, its links checked.
struct FileElement {
  uint64_t fingerprint;
  uint32_t level;
  const uint8_t* ground;  // size_links_level0 bytes
  const uint8_t* upper;   // level × size_links_per_element bytes
};

// A list of links: a count of at most most, each a place below elements.
bool LinksHold(const uint8_t* list, uint32_t most, uint32_t elements) {
  uint32_t count;
  std::memcpy(&count, list, sizeof count);
  if (count > most) return false;
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t to;
    std::memcpy(&to, list + sizeof count + k * sizeof to, sizeof to);
    if (to >= elements) return false;
  }
  return true;
}

// The payload's elements, every link checked: false when any is wrong.
bool ReadElements(const uint8_t* at, const uint8_t* end, const FileHeader& h,
                  std::vector<FileElement>& elements) {
  const uint32_t maxM = kLinks, maxM0 = 2 * kLinks;
  const size_t groundBytes = (maxM0 + 1) * sizeof(uint32_t),
               upperBytes = (maxM + 1) * sizeof(uint32_t);
  // Each element takes its ground links at least: a count beyond what the
  // bytes can hold is no graph's.
  if (h.elements > static_cast<size_t>(end - at) / groundBytes) return false;
  elements.reserve(h.elements);
  for (uint32_t i = 0; i < h.elements; ++i) {
    FileElement e;
    if (static_cast<size_t>(end - at) < sizeof e.fingerprint + sizeof e.level + groundBytes)
      return false;
    std::memcpy(&e.fingerprint, at, sizeof e.fingerprint);
    std::memcpy(&e.level, at + sizeof e.fingerprint, sizeof e.level);
    at += sizeof e.fingerprint + sizeof e.level;
    e.ground = at;
    at += groundBytes;
    if (e.level > h.topLevel || !LinksHold(e.ground, maxM0, h.elements)) return false;
    if (static_cast<size_t>(end - at) < e.level * upperBytes) return false;
    e.upper = at;
    at += e.level * upperBytes;
    for (uint32_t l = 0; l < e.level; ++l)
      if (!LinksHold(e.upper + l * upperBytes, maxM, h.elements)) return false;
    elements.push_back(e);
  }
  return at == end &&
         (h.elements == 0 || (h.entry < h.elements && elements[h.entry].level == h.topLevel));
}

}  // namespace

SoundIndexLoad LoadSoundIndex(const DiskPath& path, const LibraryIndex& index, bool older) {
  SoundIndexLoad load;
  std::vector<uint8_t> bytes;
  const WholeRead read = ReadWholeFile(path, kFileCap, bytes);
  if (read == WholeRead::Missing) return load;
  load.file = SoundIndexFile::Damaged;
  FileHeader h;
  if (read != WholeRead::Read || bytes.size() < sizeof h) return load;
  std::memcpy(&h, bytes.data(), sizeof h);
  if (std::memcmp(h.magic, kFileMagic, sizeof h.magic) != 0 || h.format != kFileFormat) return load;
  if (h.engine != static_cast<uint32_t>(kFmEngineVersion) ||
      h.features != static_cast<uint32_t>(kSoundFeaturesVersion) ||
      h.distance != static_cast<uint32_t>(kLikeDistanceVersion) || h.links != kLinks) {
    load.file = SoundIndexFile::Stale;
    return load;
  }
  const uint8_t* payload = bytes.data() + sizeof h;
  const uint8_t* end = bytes.data() + bytes.size();
  std::vector<FileElement> elements;
  if (h.payload != bytes.size() - sizeof h || h.topLevel > kLevelMax ||
      HashSoundIndexBytes(payload, h.payload) != h.checksum ||
      !ReadElements(payload, end, h, elements))
    return load;

  // Each element's sound in this index, by its fingerprint.
  load.file = SoundIndexFile::Partial;
  SoundIndexHandle s = ChainSounds(index);
  std::vector<std::pair<VoiceFingerprint, int32_t>> places;
  for (const int32_t f : ListVoicedSounds(*s))
    places.push_back({index.voices[s->firstVoice[static_cast<size_t>(f)]].fingerprint, f});
  std::sort(places.begin(), places.end());
  std::vector<int32_t> placeOf(elements.size());
  std::vector<bool> held(index.features.size());
  for (size_t i = 0; i < elements.size(); ++i) {
    const auto at = std::lower_bound(places.begin(), places.end(),
                                     std::make_pair(elements[i].fingerprint, INT32_MIN));
    if (at == places.end() || at->first != elements[i].fingerprint || held[at->second]) return load;
    placeOf[i] = at->second;
    held[at->second] = true;
  }
  for (const auto& [fingerprint, f] : places)
    if (!held[f]) load.missing.push_back(f);
  if (!load.missing.empty() && !older) return load;

  s->graph = std::make_unique<Graph>(&s->space, std::max<size_t>(elements.size(), 1), kLinks,
                                     kBuildBreadth, kSeed);
  Graph& g = *s->graph;
  for (size_t i = 0; i < elements.size(); ++i) {
    const FileElement& e = elements[i];
    const auto id = static_cast<hnswlib::tableint>(i);
    std::memcpy(g.get_linklist0(id), e.ground, g.size_links_level0_);
    std::memcpy(g.getDataByInternalId(id), &placeOf[i], sizeof placeOf[i]);
    g.setExternalLabel(id, static_cast<size_t>(placeOf[i]));
    g.element_levels_[i] = static_cast<int>(e.level);
    g.linkLists_[i] = nullptr;
    if (e.level > 0) {
      const size_t upper = e.level * g.size_links_per_element_;
      g.linkLists_[i] = static_cast<char*>(std::malloc(upper));
      if (!g.linkLists_[i]) throw std::bad_alloc();
      std::memcpy(g.linkLists_[i], e.upper, upper);
    }
    // Counted one by one: a throw above leaves a graph its destructor frees.
    g.cur_element_count = i + 1;
  }
  // A lock a sound is for adding it; searches take none (an extension
  // makes them again).
  if (!older) std::vector<std::mutex>().swap(g.link_list_locks_);
  g.maxlevel_ = elements.empty() ? -1 : static_cast<int>(h.topLevel);
  g.enterpoint_node_ = elements.empty() ? static_cast<hnswlib::tableint>(-1) : h.entry;
  load.file = load.missing.empty() ? SoundIndexFile::Loaded : SoundIndexFile::Partial;
  load.sounds = std::move(s);
  return load;
}

bool KeepSoundIndex(Catalogue& catalogue, const DiskPath& path, bool changed, size_t from,
                    unsigned threads, const SoundIndexWork& work) {
  const DiskPath file = SoundIndexPath(path);
  FileStamp stamp;
  const bool exists = ReadFileStamp(file, stamp);
  if (!changed && exists) return true;
  // Fewer voices than from (a count from an index) is fewer sounds: the
  // rescan of an unchanged library reads no features for it.
  const int64_t voices = CountCatalogueVoices(catalogue);
  const int64_t sounds =
      voices >= 0 && static_cast<size_t>(voices) < from ? voices : CountCatalogueSounds(catalogue);
  if (sounds < 0) return false;
  if (static_cast<size_t>(sounds) < from) {
    if (exists) DeleteFile(file);
    return true;
  }
  LibraryIndex index;
  if (!LoadLibraryIndex(catalogue, index)) return false;
  SoundIndexLoad load = LoadSoundIndex(file, index, true);
  if (load.file == SoundIndexFile::Loaded) return true;
  // A graph that lacks more sounds than it holds is better made anew.
  SoundIndexHandle graph;
  if (load.sounds && load.missing.size() <= CountIndexedSounds(*load.sounds)) {
    if (work.due) *work.due = static_cast<int>(load.missing.size());
    if (ExtendSoundIndex(*load.sounds, index, load.missing, threads, work))
      graph = std::move(load.sounds);
  } else {
    load.sounds.reset();
    if (work.due) *work.due = static_cast<int>(sounds);
    graph = BuildSoundIndex(index, threads, work);
  }
  return graph && SaveSoundIndex(*graph, file);
}
