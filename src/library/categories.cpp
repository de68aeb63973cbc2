/*
 * Gives a sound its category by a weighted vote of the nearest voices in a labelled table, and
 * finds the voices of one category. The table's text is hashed for a version and parsed into a
 * model, which is made when a question first meets a sound with no stored category. Categories
 * already stored in the index are taken as they are, so a wholly categorized library never needs
 * the model. The model and the last library's answers stay in one shared state until
 * ResetCategories. Its lock covers just the table's remembered version, so questions that may need
 * the model must not run at the same time.
 */
#include "library/categories.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>

#include "instrument/factory_voices.h"
#include "instrument/fm_engine.h"
#include "library/scan.h"
#include "platform/byte_files.h"
#include "platform/disk_names.h"
#include "platform/example_banks.h"

// Indexed by VoiceCategory's value, and ParseVoiceCategory casts the place found back to one, so
// the order must stay the enum's. Stored categories are these numbers too, and HashCategoryLabels
// does not mix in the names, so a reordering would leave old numbers with new meanings.
const char* const kVoiceCategoryNames[kVoiceCategoryCount] = {
    "Keys", "Organ", "Brass",       "Reed/Wind", "Strings",    "Pad",
    "Bass", "Lead",  "Bell/Mallet", "Pluck",     "Percussion", "FX"};

namespace {

// The nearest labelled voices asked, each weighing 1 / (distance +
// kVoteSoftening): a near one counts for more, but never alone for all.
constexpr int kNearestAsked = 5;
// At distance 0 a voice weighs 1/50 = 0.02 and at distance 50 it weighs 0.01, so three voices of
// another category at 50 outvote one exact match.
constexpr float kVoteSoftening = 50;
constexpr const char* kLabelTable = "categories/labels.tsv";
constexpr const char* kFactoryFile = "factory";
constexpr size_t kLabelTableMax = 4u << 20;

// Empty parts are kept, so a row's cells hold their places and a text ending in the separator
// gives a last empty part. The parts are views into text, which must outlive them.
std::vector<std::string_view> SplitText(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  for (size_t at = 0;;) {
    const size_t next = text.find(by, at);
    parts.push_back(text.substr(at, next == std::string_view::npos ? next : next - at));
    if (next == std::string_view::npos) return parts;
    at = next + 1;
  }
}

// Digits only, with no sign or space. Six of them at most keep the value at 999999 or less, so the
// sum cannot overflow an int.
bool ReadNumber(std::string_view text, int& value) {
  if (text.empty() || text.size() > 6) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Two lower-case digits a byte, the high one first: "1f" gives 1 * 16 + 15 = 31. A bad digit
// leaves the bytes before it already written, so features count only when this returns true.
bool ReadFeatures(std::string_view hex, SoundFeatures& features) {
  if (hex.size() != 2u * kFeatureBytes) return false;
  for (int i = 0; i < kFeatureBytes; ++i) {
    const int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    features.bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return true;
}

// The voice a row names, for features of another version.
bool ReadLabelledVoice(const std::string& dataDirectory, std::string_view file, int slot,
                       std::string& bank, ReadFile& read, VoiceData& voice) {
  // Slots count from 1 in the table, so slot 1 is kFactoryVoices[0].
  if (file == kFactoryFile) {
    if (slot < 1 || slot > kVoiceMemoryCount) return false;
    voice = kFactoryVoices[slot - 1];
    return true;
  }
  // The caller keeps bank and read between rows, so a run of rows naming the same file reads it
  // once.
  if (bank != file) {
    bank = file;
    read = ReadVoiceFile({dataDirectory + "/" + bank});
  }
  // The slot counts the voices in the order they were read, not by FoundVoice::slot.
  if (slot < 1 || static_cast<size_t>(slot) > read.voices.size()) return false;
  voice = read.voices[static_cast<size_t>(slot) - 1].data;
  return true;
}

}  // namespace

uint64_t HashCategoryLabels(std::string_view table) {
  // FNV-1a over the text eight bytes at a time (each index load asks it),
  // its length, then what else the answers hang on.
  uint64_t hash = 14695981039346656037ull;
  const auto mix = [&](uint64_t word) { hash = (hash ^ word) * 1099511628211ull; };
  for (size_t at = 0; at < table.size(); at += 8) {
    // Zeroed for each word, so a short last piece is padded with zeros; the length mixed in below
    // tells such a text from one that really ends in zero bytes.
    uint64_t word = 0;
    std::memcpy(&word, table.data() + at, std::min<size_t>(8, table.size() - at));
    mix(word);
  }
  // The float's bits are hashed, since a cast to an integer would make 50 and 50.5 the same rule.
  uint32_t softening = 0;
  std::memcpy(&softening, &kVoteSoftening, sizeof softening);
  for (const uint64_t rule :
       {static_cast<uint64_t>(table.size()), static_cast<uint64_t>(kFmEngineVersion),
        static_cast<uint64_t>(kSoundFeaturesVersion), static_cast<uint64_t>(kLikeDistanceVersion),
        static_cast<uint64_t>(kNearestAsked), static_cast<uint64_t>(softening)})
    mix(rule);
  return hash ? hash : 1;  // 0 is a catalogue's "never categorized"
}

// The first row that is neither blank nor a comment must be "versions" with the engine's and the
// measurement's numbers; each later one holds file, slot, category and features in hex. When both
// numbers are the program's own the hex is used, else each voice is found and measured anew. One
// bad row ends the reading with false and leaves the model part filled, so a caller must not use
// it then.
bool ReadCategoryModel(std::string_view table, const std::string& dataDirectory,
                       CategoryModel& model) {
  model = CategoryModel{};
  model.labels = HashCategoryLabels(table);
  bool versioned = false, current = false;
  FeatureRenderer* renderer = nullptr;
  std::string bank;
  ReadFile read;
  bool ok = true;
  for (std::string_view line : SplitText(table, '\n')) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string_view> cells = SplitText(line, '\t');
    if (!versioned) {
      int engine = 0, measurement = 0;
      ok = cells.size() == 3 && cells[0] == "versions" && ReadNumber(cells[1], engine) &&
           ReadNumber(cells[2], measurement);
      if (!ok) break;
      versioned = true;
      current = engine == kFmEngineVersion && measurement == kSoundFeaturesVersion;
      continue;
    }
    int slot = 0;
    VoiceCategory category;
    SoundFeatures f;
    ok = cells.size() == 4 && ReadNumber(cells[1], slot) && ParseVoiceCategory(cells[2], category);
    if (ok && current) ok = ReadFeatures(cells[3], f);
    if (ok && !current) {
      VoiceData voice;
      ok = ReadLabelledVoice(dataDirectory, cells[0], slot, bank, read, voice);
      if (ok) {
        // Made at the first voice to be measured, so a current table never makes one. Failures
        // break out of the loop instead of returning, so that the renderer is freed below.
        if (!renderer) renderer = MakeFeatureRenderer();
        MeasureVoice(*renderer, voice, f);
      }
    }
    if (!ok) break;
    // The three lists grow together: one index means the same labelled voice in each, as
    // CategorizeSound needs.
    model.places.push_back(std::string(cells[0]) + ":" + std::to_string(slot));
    model.features.push_back(f);
    model.categories.push_back(category);
  }
  if (renderer) FreeFeatureRenderer(renderer);
  // A table without labelled voices is refused, because a vote with no voters would still name the
  // first category.
  return ok && versioned && !model.features.empty();
}

std::string CategoryDataDirectory() {
  // The example banks' folder's parent: data/ of the source tree, or
  // share/tavrel of the installed one.
  const DiskPath examples = ExampleDirectory();
  return examples.bytes.empty() ? std::string() : ParentOfDiskPath(examples).bytes;
}

namespace {

bool ReadLabelTable(std::string& data, std::vector<uint8_t>& bytes) {
  data = CategoryDataDirectory();
  return !data.empty() &&
         ReadWholeFile({data + "/" + kLabelTable}, kLabelTableMax, bytes) == WholeRead::Read;
}

// The view holds only while bytes is neither changed nor destroyed.
std::string_view AsText(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

bool MakeCategoryModel(CategoryModel& model) {
  model = CategoryModel{};
  std::string data;
  std::vector<uint8_t> bytes;
  return ReadLabelTable(data, bytes) && ReadCategoryModel(AsText(bytes), data, model);
}

namespace {

// The label table's version as last read, by its stamp: each index load
// asks it, and the table is read a byte at a time (a millisecond). The
// scan's thread asks it too.
struct LabelsSeen {
  std::string path;
  FileStamp stamp;
  // 0 means no table has been read yet; HashCategoryLabels never gives 0.
  uint64_t labels = 0;
};

struct CategoryState {
  // The model, made at the first question that needs it.
  bool tried = false, made = false;
  CategoryModel model;
  // The categories of the last library's sounds asked about, by place, and
  // a hash of their features and stored categories: asked again, the same
  // library is not categorized again.
  uint64_t soundsHash = 0;
  std::vector<VoiceCategory> sounds;
  LabelsSeen labelsSeen;  // under gLabelsSeenLock: any thread asks it
};
// Only labelsSeen is guarded by the lock below; the model and the sounds' categories are read and
// written without it.
CategoryState gCategories;
std::mutex gLabelsSeenLock;

// Device and inode tell a table put in the old one's place, even where size and modification time
// agree.
bool IsSameStamp(const FileStamp& a, const FileStamp& b) {
  return a.size == b.size && a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs &&
         a.device == b.device && a.inode == b.inode;
}

}  // namespace

// Gives 0 when the table cannot be found or read, which no real version equals. The lock is held
// through the reading, so a second thread waits and then finds the answer remembered.
uint64_t ReadCategoryLabels() {
  const std::string data = CategoryDataDirectory();
  if (data.empty()) return 0;
  const std::string path = data + "/" + kLabelTable;
  FileStamp stamp;
  if (!ReadFileStamp({path}, stamp) || stamp.directory) return 0;
  const std::lock_guard<std::mutex> hold(gLabelsSeenLock);
  LabelsSeen& seen = gCategories.labelsSeen;
  if (seen.labels != 0 && seen.path == path && IsSameStamp(seen.stamp, stamp)) return seen.labels;
  std::vector<uint8_t> bytes;
  if (ReadWholeFile({path}, kLabelTableMax, bytes) != WholeRead::Read) return 0;
  // The stamp was taken before the reading: if the table changes in between, the old stamp will
  // not match at the next call and the table is read again.
  seen = {path, stamp, HashCategoryLabels(AsText(bytes))};
  return seen.labels;
}

// leaveOut is the index of a labelled voice to skip, so that one can be judged by the others; a
// negative one skips none.
VoiceCategory CategorizeSound(const CategoryModel& model, const SoundFeatures& features,
                              int leaveOut) {
  // The labelled voices by the least their distance can be, the nearest
  // measured in full from the least up until no other can be nearer.
  struct Least {
    // A lower bound of the full distance. The early stop below rests on it never being more than
    // FeatureDistance gives for the same pair.
    float least;
    uint32_t k;
    bool operator<(const Least& o) const { return least > o.least; }  // a heap of the least
  };
  // Kept by each thread between calls, so its memory is reused when many sounds are categorized in
  // a row.
  thread_local std::vector<Least> heap;
  heap.clear();
  for (size_t k = 0; k < model.features.size(); ++k)
    if (static_cast<int>(k) != leaveOut)
      heap.push_back({FeatureDistanceLeast(features.bytes, model.features[k].bytes),
                      static_cast<uint32_t>(k)});
  // Building the heap takes linear time and only the voices popped cost more, which beats a full
  // sort when the search stops early.
  std::make_heap(heap.begin(), heap.end());
  struct Near {
    float distance;
    VoiceCategory category;
  };
  Near nearest[kNearestAsked] = {};
  int found = 0;
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end());
    const Least next = heap.back();
    heap.pop_back();
    // With five found and the fifth at 120, a next bound of 130 ends the search: every voice left
    // in the heap has a bound of 130 or more.
    if (found == kNearestAsked && next.least >= nearest[found - 1].distance) break;
    const Near n{FeatureDistance(features.bytes, model.features[next.k].bytes),
                 model.categories[next.k]};
    if (found == kNearestAsked && n.distance >= nearest[found - 1].distance) continue;
    // Until five are found the list grows by one; after that the new voice takes the farthest
    // one's place. With 10, 20, 40 held and 30 coming, 40 moves up one place and 30 lands at index
    // 2, so the last entry stays the farthest.
    int at = found < kNearestAsked ? found++ : found - 1;
    for (; at > 0 && nearest[at - 1].distance > n.distance; --at) nearest[at] = nearest[at - 1];
    nearest[at] = n;
  }
  float votes[kVoiceCategoryCount] = {};
  for (int k = 0; k < found; ++k)
    votes[static_cast<int>(nearest[k].category)] += 1 / (nearest[k].distance + kVoteSoftening);
  // Of equal votes the first category in the enum's order wins.
  return static_cast<VoiceCategory>(std::max_element(votes, votes + kVoiceCategoryCount) - votes);
}

bool ParseVoiceCategory(std::string_view name, VoiceCategory& category) {
  for (int c = 0; c < kVoiceCategoryCount; ++c) {
    const std::string_view known = kVoiceCategoryNames[c];
    // The sizes are compared first because std::equal reads name as far as known reaches.
    if (known.size() == name.size() &&
        std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
          // The casts matter: tolower is undefined for a negative char, which a byte above 127 can
          // be.
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      category = static_cast<VoiceCategory>(c);
      return true;
    }
  }
  return false;
}

namespace {

const CategoryModel* Model() {
  CategoryState& s = gCategories;
  if (!s.tried) {
    s.tried = true;
    s.made = MakeCategoryModel(s.model);
  }
  return s.made ? &s.model : nullptr;
}

// A list shorter than the features, or a number out of range such as kNoCategory, counts as not
// stored.
bool IsStored(const LibraryIndex& index, size_t f) {
  return f < index.categories.size() && index.categories[f] < kVoiceCategoryCount;
}

// True for an index without sounds too, so an empty library asks no model.
bool EveryOneStored(const LibraryIndex& index) {
  return index.categories.size() == index.features.size() &&
         std::all_of(index.categories.begin(), index.categories.end(),
                     [](uint8_t c) { return c < kVoiceCategoryCount; });
}

uint64_t HashSounds(const LibraryIndex& index) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t f = 0; f < index.features.size(); ++f) {
    for (int i = 0; i < kFeatureBytes; i += 8) {
      uint64_t word = 0;
      std::memcpy(&word, index.features[f].bytes + i, std::min(8, kFeatureBytes - i));
      hash = (hash ^ word) * 1099511628211ull;
    }
    // A sound's stored category is part of the hash, so answers are worked out again once a scan
    // has stored one.
    hash = (hash ^ (IsStored(index, f) ? index.categories[f] : kNoCategory)) * 1099511628211ull;
  }
  return hash;
}

// Every sound's category: the stored ones as they are, the others asked.
const std::vector<VoiceCategory>& CategorizeSounds(const CategoryModel& model,
                                                   const LibraryIndex& index) {
  // The reference returned is to this shared list, which the next call for another library
  // overwrites. The hash leaves out the model, since that changes only through ResetCategories,
  // which clears the list too.
  CategoryState& s = gCategories;
  const uint64_t hash = HashSounds(index);
  if (s.sounds.size() != index.features.size() || s.soundsHash != hash) {
    s.sounds.resize(index.features.size());
    for (size_t f = 0; f < index.features.size(); ++f)
      s.sounds[f] = IsStored(index, f) ? static_cast<VoiceCategory>(index.categories[f])
                                       : CategorizeSound(model, index.features[f]);
    s.soundsHash = hash;
  }
  return s.sounds;
}

}  // namespace

// The lock is needed because the assignment overwrites labelsSeen as well. Pointers from Model and
// references from CategorizeSounds must not be used past this call.
void ResetCategories() {
  const std::lock_guard<std::mutex> hold(gLabelsSeenLock);
  gCategories = CategoryState{};
}

// Hits come by name, then file path, then slot, so the order does not hang on that of the index.
// Voices without features are left out, and the result is empty when a model is needed but cannot
// be made.
std::vector<LibraryHit> FindVoicesOfCategory(const LibraryIndex& index, VoiceCategory category) {
  // A library the scan has categorized whole asks no model.
  const bool stored = EveryOneStored(index);
  const CategoryModel* model = stored ? nullptr : Model();
  if (!stored && !model) return {};
  const std::vector<VoiceCategory>* asked = stored ? nullptr : &CategorizeSounds(*model, index);
  const auto categoryOf = [&](size_t f) {
    return stored ? static_cast<VoiceCategory>(index.categories[f]) : (*asked)[f];
  };
  std::vector<uint32_t> found;
  for (uint32_t v = 0; v < index.voices.size(); ++v)
    if (index.voices[v].features != kNoFeatures &&
        categoryOf(static_cast<size_t>(index.voices[v].features)) == category)
      found.push_back(v);
  std::sort(found.begin(), found.end(), [&](uint32_t a, uint32_t b) {
    const LibraryVoice &va = index.voices[a], &vb = index.voices[b];
    if (va.name.View() != vb.name.View()) return va.name.View() < vb.name.View();
    if (va.file != vb.file) return index.files[va.file].path < index.files[vb.file].path;
    return va.slot < vb.slot;
  });
  std::vector<LibraryHit> hits;
  hits.reserve(found.size());
  for (uint32_t v : found) hits.push_back({v, 0});
  return hits;
}

// voice must be a valid place in index.voices; it is not checked. False, with category untouched,
// means the voice has no features or no model could be made. A sound without a stored category is
// voted on anew at each call, apart from the list CategorizeSounds keeps.
bool CategorizeVoice(const LibraryIndex& index, uint32_t voice, VoiceCategory& category) {
  const int32_t f = index.voices[voice].features;
  if (f == kNoFeatures) return false;
  if (IsStored(index, static_cast<size_t>(f))) {
    category = static_cast<VoiceCategory>(index.categories[static_cast<size_t>(f)]);
    return true;
  }
  const CategoryModel* model = Model();
  if (!model) return false;
  category = CategorizeSound(*model, index.features[static_cast<size_t>(f)]);
  return true;
}
