/*
 * Answers the queries on the voices in memory: by name, by tag, doubled sounds and names, near
 * settings and like sounds. The queries only read the index and return voice numbers, positions in
 * index.voices; name and tag hits carry a distance of 0. Ties end in file path and slot order, so
 * a result does not depend on how the voices were numbered or shared among threads. The two
 * distance queries gather scored voices first and leave the ranking and cutting to Nearest.
 */
#include "library/queries.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <memory>
#include <numeric>
#include <queue>
#include <string>
#include <thread>

#include "library/sound_index.h"

namespace {

// How a name holds the text, best first.
enum Match : uint8_t { kWhole, kStart, kWordStart, kInside, kNone };

// Both strings must already be folded, as the comparison is by bytes. An empty text is held by
// every name alike, so Find then lists all voices in plain name order.
Match MatchName(std::string_view folded, std::string_view text) {
  if (text.empty()) return kInside;
  size_t at = folded.find(text);
  if (at == std::string_view::npos) return kNone;
  if (at == 0) return folded.size() == text.size() ? kWhole : kStart;
  // Later places are tried too, as the first may lie inside a word: in "HARPSI ARP" the text "ARP"
  // is found at 1, after the H, then at 7, after a space, which makes it kWordStart. The search
  // begins past 0, so at - 1 is a valid position.
  for (; at != std::string_view::npos; at = folded.find(text, at + 1))
    if (folded[at - 1] == ' ') return kWordStart;
  return kInside;
}

// File and slot order: the order of the rows on disk.
bool ComesFirst(const LibraryIndex& index, uint32_t a, uint32_t b) {
  // Paths are compared, not file numbers, because the files need not be numbered in path order.
  const LibraryVoice &va = index.voices[a], &vb = index.voices[b];
  if (va.file != vb.file) return index.files[va.file].path < index.files[vb.file].path;
  return va.slot < vb.slot;
}

// The view points into the voice itself and lasts no longer than it. A name of spaces alone
// becomes empty.
std::string_view TrimmedName(const LibraryVoice& voice) {
  std::string_view name = voice.name.View();
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

// Sorts the voices by key, cuts the order into runs of equal keys and keeps runs of two or more
// that pass keep. Within a group the voices stand by file and slot, so group[0] is the first on
// disk.
template <typename Key>
std::vector<std::vector<uint32_t>> Groups(const LibraryIndex& index, Key key,
                                          bool (*keep)(const LibraryIndex&,
                                                       const std::vector<uint32_t>&)) {
  std::vector<uint32_t> order(index.voices.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const auto ka = key(index.voices[a]), kb = key(index.voices[b]);
    return ka != kb ? ka < kb : ComesFirst(index, a, b);
  });
  std::vector<std::vector<uint32_t>> groups;
  // Each turn takes one whole run, i to j - 1, and goes on at j; a voice is therefore in one group
  // at most.
  for (size_t i = 0; i < order.size();) {
    size_t j = i + 1;
    while (j < order.size() && key(index.voices[order[j]]) == key(index.voices[order[i]])) ++j;
    std::vector<uint32_t> group(order.begin() + static_cast<ptrdiff_t>(i),
                                order.begin() + static_cast<ptrdiff_t>(j));
    if (group.size() > 1 && keep(index, group)) groups.push_back(std::move(group));
    i = j;
  }
  // Groups are listed by the name of their first voice; the stable sort leaves groups of the same
  // name in key order.
  std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
    return index.voices[a[0]].name.View() < index.voices[b[0]].name.View();
  });
  return groups;
}

bool AnyGroup(const LibraryIndex&, const std::vector<uint32_t>&) {
  return true;
}

// True as soon as two fingerprints differ. Comparing with the first voice is enough: if all equal
// it, they equal one another.
bool OverTwoFingerprints(const LibraryIndex& index, const std::vector<uint32_t>& group) {
  for (uint32_t v : group)
    if (index.voices[v].fingerprint != index.voices[group[0]].fingerprint) return true;
  return false;
}

// The count best of the scored voices, best first.
std::vector<LibraryHit> Nearest(const LibraryIndex& index, std::vector<LibraryHit>& scored,
                                int count) {
  // Equal distances are decided by file and slot, which gives one fixed order whatever order the
  // voices were scored in.
  auto better = [&](const LibraryHit& a, const LibraryHit& b) {
    return a.distance != b.distance ? a.distance < b.distance : ComesFirst(index, a.voice, b.voice);
  };
  // A negative count is taken as 0, and one larger than the list as the whole list.
  const size_t keep = std::min(scored.size(), static_cast<size_t>(std::max(count, 0)));
  std::partial_sort(scored.begin(), scored.begin() + static_cast<ptrdiff_t>(keep), scored.end(),
                    better);
  scored.resize(keep);
  return scored;
}

// The fields of kind Scale: the choices (a wave, COARSE, a switch) change
// the whole sound, and the sound's own distance judges by how much.
uint64_t ScaleFieldMask() {
  // Made once, at the first call. Bit f stands for field f, the same numbering the sounding masks
  // use.
  static const uint64_t mask = [] {
    uint64_t m = 0;
    for (int f = 0; f < kVoiceFieldCount; ++f)
      if (kVoiceFields[f].kind == FieldKind::Scale) m |= uint64_t{1} << f;
    return m;
  }();
  return mask;
}

}  // namespace

namespace {

// Find over the runs of one name: each name judged once, its voices taken
// as they stand in byName.
std::vector<LibraryHit> FindByNameRuns(const LibraryIndex& index, const std::string& folded) {
  // A counting sort in two passes: the first judges each run and counts its voices by match, the
  // second puts them straight into their places. No voice is compared with another.
  std::vector<uint8_t> matches(index.nameRuns.size());
  size_t counts[kNone + 1] = {};
  uint32_t start = 0;
  for (size_t r = 0; r < index.nameRuns.size(); ++r) {
    const NameRun& run = index.nameRuns[r];
    matches[r] = MatchName(run.folded.View(), folded);
    counts[matches[r]] += run.end - start;
    start = run.end;
  }
  // Where each match's hits begin. Counts of 1, 2, 0 and 3 give starts 0, 1, 3 and 3 and a list of
  // 6; kNone has no start because its voices are left out.
  size_t at[kNone] = {};
  for (int m = 1; m < kNone; ++m) at[m] = at[m - 1] + counts[m - 1];
  std::vector<LibraryHit> hits(at[kNone - 1] + counts[kNone - 1]);
  start = 0;
  for (size_t r = 0; r < index.nameRuns.size(); ++r) {
    const uint32_t end = index.nameRuns[r].end;
    // Each start moves on as it is used, so voices with the same match keep the order of byName.
    if (const uint8_t m = matches[r]; m != kNone)
      for (uint32_t i = start; i < end; ++i) hits[at[m]++] = {index.byName[i], 0};
    start = end;
  }
  return hits;
}

}  // namespace

std::vector<LibraryHit> FindVoicesByName(const LibraryIndex& index, std::string_view text) {
  const std::string folded = FoldName(text);
  const size_t voices = index.voices.size();
  // The runs are used only when they and byName cover exactly the voices present; otherwise each
  // voice is judged by itself below, with the same order of hits.
  if (!index.nameRuns.empty() && index.byName.size() == voices &&
      index.nameRuns.back().end == voices)
    return FindByNameRuns(index, folded);
  // How each voice's name holds the text, in the voices' order; then the
  // found by how, each how in the order by name, file and slot.
  std::vector<uint8_t> matches(voices);
  size_t counts[kNone + 1] = {};
  for (uint32_t v = 0; v < voices; ++v) {
    const VoiceName& name = index.voices[v].name;
    char shown[kVoiceNameMax];
    for (int i = 0; i < name.length; ++i) shown[i] = FoldChar(name.chars[i]);
    const Match m = MatchName({shown, name.length}, folded);
    matches[v] = m;
    ++counts[m];
  }
  std::vector<uint32_t> sorted;
  const std::vector<uint32_t>* order = &index.byName;
  // A byName of another length than voices cannot be used, so an order is made for this call alone
  // and the index stays unchanged.
  if (order->size() != voices) {
    sorted = SortVoicesByName(index);
    order = &sorted;
  }
  size_t at[kNone] = {};
  for (int m = 1; m < kNone; ++m) at[m] = at[m - 1] + counts[m - 1];
  std::vector<LibraryHit> hits(voices - counts[kNone]);
  for (const uint32_t v : *order)
    if (const uint8_t m = matches[v]; m != kNone) hits[at[m]++] = {v, 0};
  return hits;
}

std::vector<LibraryHit> FindTaggedVoices(const LibraryIndex& index, std::string_view tag,
                                         bool inPlace) {
  // The tag's fingerprints with their places, sorted for the lookup.
  std::vector<std::pair<VoiceFingerprint, int64_t>> places;
  for (const LibraryTag& t : index.tags)
    if (t.tag == tag) places.push_back({t.fingerprint, t.place});
  std::sort(places.begin(), places.end());
  std::vector<std::pair<int64_t, uint32_t>> found;
  for (uint32_t v = 0; v < index.voices.size(); ++v) {
    const VoiceFingerprint fp = index.voices[v].fingerprint;
    // INT64_MIN is the lowest place there is, so the search lands on the first entry of this
    // fingerprint if it has one.
    const auto at = std::lower_bound(places.begin(), places.end(), std::make_pair(fp, INT64_MIN));
    // Without inPlace every voice gets 0 here, which leaves the name to decide first in the sort
    // below.
    if (at != places.end() && at->first == fp) found.push_back({inPlace ? at->second : 0, v});
  }
  std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    const std::string_view na = index.voices[a.second].name.View(),
                           nb = index.voices[b.second].name.View();
    // With inPlace, voices of the same place are copies of one sound, or share it by number, and
    // go by file and slot whatever their names.
    if (!inPlace && na != nb) return na < nb;
    return ComesFirst(index, a.second, b.second);
  });
  std::vector<LibraryHit> hits;
  hits.reserve(found.size());
  for (const auto& f : found) hits.push_back({f.second, 0});
  return hits;
}

// Relies on index.tags being sorted by tag: only the last count is looked at, so scattered entries
// of a tag would be counted apart.
std::vector<TagCount> CountTags(const LibraryIndex& index) {
  std::vector<VoiceFingerprint> prints;
  prints.reserve(index.voices.size());
  for (const LibraryVoice& v : index.voices) prints.push_back(v.fingerprint);
  std::sort(prints.begin(), prints.end());
  std::vector<TagCount> counts;
  for (const LibraryTag& t : index.tags) {
    if (counts.empty() || counts.back().tag != t.tag) counts.push_back({t.tag, 0});
    // The range holds every copy of the sound: a tag on two fingerprints with 3 and 1 voices
    // counts 4. A fingerprint no voice has adds 0, and its tag is still listed.
    const auto [from, to] = std::equal_range(prints.begin(), prints.end(), t.fingerprint);
    counts.back().voices += static_cast<int>(to - from);
  }
  return counts;
}

std::vector<std::vector<uint32_t>> FindDuplicates(const LibraryIndex& index) {
  return Groups(
      index, [](const LibraryVoice& v) { return v.fingerprint; }, AnyGroup);
}

// Names alike but for trailing spaces count as the same, while case matters. A name whose voices
// all have one fingerprint is not reported; FindDuplicates finds those.
std::vector<std::vector<uint32_t>> FindSameNames(const LibraryIndex& index) {
  return Groups(index, TrimmedName, OverTwoFingerprints);
}

namespace {

// A large library is scanned in parts of at least this many voices, each
// on a thread of its own (at most kNearThreads), the nearest of each part
// then ranked together.
constexpr uint32_t kNearPartVoices = 65536;
constexpr unsigned kNearThreads = 8;

// The voices from..to not yet beyond the wanted-th nearest of the part so
// far, measured whole; the rest are dropped after a few fields (the bound
// a little wide, for the sum in another order rounds otherwise).
void ScanNear(const LibraryIndex& index, const FieldPoint& query, const FieldTerms& terms,
              size_t wanted, uint32_t skip, uint32_t from, uint32_t to,
              std::vector<LibraryHit>& scored) {
  constexpr float kRoundingRoom = 1.0001f;
  // The top is the largest of the squares kept, and so the bound a further voice has to beat.
  std::priority_queue<float> nearest;  // the wanted smallest squares so far
  for (uint32_t v = from; v < to; ++v) {
    if (v == skip) continue;
    const LibraryVoice& lv = index.voices[v];
    // Until the heap is full there is no bound and each voice is measured. With wanted 0 the test
    // of it comes first, so that top is not asked of an empty heap.
    if (nearest.size() == wanted &&
        (wanted == 0 ||
         FieldDistanceBeyond(terms, lv.data, VoiceSounding(lv), nearest.top() * kRoundingRoom)))
      continue;
    FieldPoint point;
    ReadPlayedValues(lv.data, point.values);
    point.sounding = VoiceSounding(lv);
    const float d = FieldDistance(query, point);
    // A voice stays in scored even when later ones push it out of the heap; Nearest drops the
    // surplus.
    scored.push_back({v, d});
    if (nearest.size() < wanted) {
      nearest.push(d * d);
    } else if (d * d < nearest.top()) {
      nearest.pop();
      nearest.push(d * d);
    }
  }
}

}  // namespace

std::vector<LibraryHit> FindNearVoices(const LibraryIndex& index, const VoiceData& voice, int count,
                                       uint32_t skip) {
  const FieldPoint query = PlaceVoice(voice);
  const auto terms = std::make_unique<FieldTerms>();
  PrepareFieldTerms(query, *terms);
  const auto wanted = static_cast<size_t>(std::max(count, 0));
  const auto voices = static_cast<uint32_t>(index.voices.size());
  // 200000 voices make 3 parts if the machine has that many threads, and 50000 make 0, raised to
  // 1. The inner clamp also covers hardware_concurrency returning 0, its answer when the number is
  // unknown.
  const uint32_t parts =
      std::clamp(voices / kNearPartVoices, 1u,
                 std::clamp(std::thread::hardware_concurrency(), 1u, kNearThreads));
  std::vector<std::vector<LibraryHit>> scored(parts);
  std::vector<std::thread> workers;
  // Part 0 is left to the calling thread. Each worker writes only its own scored[p], and that
  // vector is not resized while they run, so no lock is needed.
  for (uint32_t p = 1; p < parts; ++p)
    workers.emplace_back([&, p] {
      // The product is taken in 64 bits because voices * p can pass 32. A part ends where the next
      // begins, so rounding neither loses nor repeats a voice.
      ScanNear(index, query, *terms, wanted, skip,
               static_cast<uint32_t>(uint64_t{voices} * p / parts),
               static_cast<uint32_t>(uint64_t{voices} * (p + 1) / parts), scored[p]);
    });
  ScanNear(index, query, *terms, wanted, skip, 0, voices / parts, scored[0]);
  // All workers must be done before their lists are joined and before the locals they refer to go
  // away.
  for (std::thread& t : workers) t.join();
  for (uint32_t p = 1; p < parts; ++p)
    scored[0].insert(scored[0].end(), scored[p].begin(), scored[p].end());
  return Nearest(index, scored[0], count);
}

namespace {

// The sound's distance with the fields' part.
float AddLikeFields(float sound, const FieldPoint& a, const FieldPoint& b) {
  // Copies are masked so that only Scale fields go into FieldDistance; the other fields are
  // counted one by one below.
  FieldPoint scaleA = a, scaleB = b;
  scaleA.sounding &= ScaleFieldMask();
  scaleB.sounding &= ScaleFieldMask();
  int choices = 0;
  // Goes through the choice fields that sound in either voice, lowest first: bits 2 and 4 give f =
  // 2, then 4, as either &= either - 1 clears the lowest set bit.
  for (uint64_t either = (a.sounding | b.sounding) & ~ScaleFieldMask(); either;
       either &= either - 1) {
    const int f = std::countr_zero(either);
    choices += a.values[f] != b.values[f];
  }
  // The fields' part weighs more the further apart the sounds are, from a factor of 1 at sound 0
  // up to a limit at kSoundInFieldsMax. Each differing choice adds the same amount, whatever its
  // two values.
  return sound +
         kFieldsInLike * FieldDistance(scaleA, scaleB) *
             (1 + std::min(sound, kSoundInFieldsMax) / kSoundPerFields) +
         kChoiceInLike * static_cast<float>(choices);
}

}  // namespace

// Uses the same sum as the full comparison in FindLikeVoices, so the distance of a single pair
// agrees with the one listed there.
float LikeDistance(const SoundFeatures& a, const FieldPoint& pa, const SoundFeatures& b,
                   const FieldPoint& pb) {
  return AddLikeFields(FeatureDistance(a.bytes, b.bytes), pa, pb);
}

std::vector<LibraryHit> FindLikeVoices(const LibraryIndex& index, const SoundFeatures& features,
                                       const VoiceData& voice, int count, uint32_t skip) {
  if (index.sounds) {
    // The nearest sounds from the graph, one more for the query's own;
    // their voices share their distance.
    std::vector<LibraryHit> scored;
    std::vector<uint32_t> voices;
    // For a count of 10 the graph is asked for 11 sounds: should one belong to the skipped voice
    // alone, 10 are still left. Sounds with several copies may give more voices than count, which
    // Nearest cuts.
    for (const SoundHit& h : SearchSoundIndex(*index.sounds, index, features, voice, count + 1)) {
      voices.clear();
      AppendSoundVoices(*index.sounds, h.sound, voices);
      for (uint32_t v : voices)
        if (v != skip) scored.push_back({v, h.distance});
    }
    return Nearest(index, scored, count);
  }
  // One distance by sound per distinct sound, shared by its copies.
  std::vector<float> byFeatures(index.features.size());
  for (size_t f = 0; f < index.features.size(); ++f)
    byFeatures[f] = FeatureDistance(features.bytes, index.features[f].bytes);
  const FieldPoint query = PlaceVoice(voice);
  std::vector<LibraryHit> scored;
  scored.reserve(index.voices.size());
  // Voices without features cannot be compared by sound and are left out, so the result may be
  // shorter than count.
  for (uint32_t v = 0; v < index.voices.size(); ++v)
    if (v != skip && index.voices[v].features != kNoFeatures) {
      FieldPoint point;
      ReadPlayedValues(index.voices[v].data, point.values);
      point.sounding = VoiceSounding(index.voices[v]);
      scored.push_back({v, AddLikeFields(byFeatures[static_cast<size_t>(index.voices[v].features)],
                                         query, point)});
    }
  return Nearest(index, scored, count);
}
