#include "library/sound_index.h"

#include <hnswlib/hnswlib.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "library/queries.h"

namespace {

// The graph's links per sound and the breadth of its searches: measured by
// bench_library_outside's recall row (the ten nearest against the whole
// library's) and its query time.
constexpr size_t kLinks = 16;
constexpr size_t kBuildBreadth = 100;
constexpr size_t kSearchBreadth = 300;
constexpr size_t kSeed = 100;
// Each element of the graph holds its sound's place; the one being asked
// about is this place, read from the query record.
constexpr int32_t kQueryPlace = -1;

struct Points {
  const LibraryIndex* index = nullptr;
  std::vector<FieldPoint> fields;  // per sound
  SoundFeatures queryFeatures{};
  FieldPoint queryFields{};
};

float Distance(const void* a, const void* b, const void* param) {
  const Points& p = *static_cast<const Points*>(param);
  const int32_t ia = *static_cast<const int32_t*>(a), ib = *static_cast<const int32_t*>(b);
  const SoundFeatures& fa = ia == kQueryPlace ? p.queryFeatures : p.index->features[ia];
  const FieldPoint& pa = ia == kQueryPlace ? p.queryFields : p.fields[ia];
  const SoundFeatures& fb = ib == kQueryPlace ? p.queryFeatures : p.index->features[ib];
  const FieldPoint& pb = ib == kQueryPlace ? p.queryFields : p.fields[ib];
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

}  // namespace

struct SoundIndex {
  // Each sound's voices, a chain: its first, and from each voice the next.
  std::vector<uint32_t> firstVoice, nextVoice;
  Points points;
  LikeSpace space{&points};
  std::unique_ptr<hnswlib::HierarchicalNSW<float>> graph;
};

void SoundIndexFree::operator()(SoundIndex* index) const {
  delete index;
}

SoundIndexHandle BuildSoundIndex(const LibraryIndex& index, unsigned threads) {
  SoundIndexHandle s(new SoundIndex);
  s->points.index = &index;
  s->points.fields.resize(index.features.size());
  s->firstVoice.assign(index.features.size(), kNoVoice);
  s->nextVoice.assign(index.voices.size(), kNoVoice);
  for (uint32_t v = static_cast<uint32_t>(index.voices.size()); v-- > 0;) {
    const int32_t sound = index.voices[v].features;
    if (sound == kNoFeatures) continue;
    s->nextVoice[v] = s->firstVoice[static_cast<size_t>(sound)];
    s->firstVoice[static_cast<size_t>(sound)] = v;
  }
  for (size_t f = 0; f < index.features.size(); ++f)
    if (s->firstVoice[f] != kNoVoice)
      s->points.fields[f] = PlaceVoice(index.voices[s->firstVoice[f]].data);
  const size_t count = index.features.size();
  s->graph = std::make_unique<hnswlib::HierarchicalNSW<float>>(
      &s->space, std::max<size_t>(count, 1), kLinks, kBuildBreadth, kSeed);
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < std::max(1u, threads); ++w)
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < count;) {
        const auto place = static_cast<int32_t>(i);
        s->graph->addPoint(&place, i);
      }
    });
  for (std::thread& t : workers) t.join();
  return s;
}

std::vector<SoundHit> SearchSoundIndex(SoundIndex& s, const LibraryIndex& index,
                                       const SoundFeatures& features, const VoiceData& voice,
                                       int count) {
  std::vector<SoundHit> hits;
  if (count <= 0 || index.features.empty()) return hits;
  s.points.index = &index;
  s.points.queryFeatures = features;
  s.points.queryFields = PlaceVoice(voice);
  s.graph->setEf(std::max(kSearchBreadth, static_cast<size_t>(count)));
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
