#include "library/scan.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "files/bank_records.h"
#include "files/voice_bytes.h"
#include "library/categories.h"
#include "platform/file_locks.h"

namespace {

// A voice file is small; a larger one is another kind of file, not read.
constexpr size_t kVoiceFileMax = 4 << 20;
constexpr int kDepthMax = 64;
constexpr int kFeatureBatch = 1024;
// Categorizing alone is far quicker than measuring: larger batches.
constexpr int kCategoryBatch = 16384;
constexpr char kNoRecord[] = "no whole voice record";
constexpr char kCannotRead[] = "cannot be read";
constexpr char kMeasuredElsewhere[] =
    "another scan is measuring the sounds; a rescan measures those it leaves";
constexpr char kKeptNote[] = ": cannot be entered; its voices are kept";

// A message carries no name: the voices of a SysEx file are named after
// the file, numbered when there are several.
VoiceName MessageName(const DiskPath& path, size_t index, size_t count) {
  std::string stem = ConvertNameToText(BaseOfDiskPath(path));
  const size_t dot = stem.rfind('.');
  // A dot in first place is part of the name, not the start of a suffix, so ".syx" stays whole.
  if (dot != std::string::npos && dot > 0) stem.resize(dot);
  VoiceName name;
  if (count == 1) {
    name.Assign(stem);
    return name;
  }
  const std::string number = " " + std::to_string(index + 1);
  // The stem gives way, never the number, or the voices of a long file name would look alike. For
  // the twelfth message " 12" takes 3 of 16 characters and leaves 13 for the stem.
  const size_t room = kVoiceNameMax - std::min<size_t>(number.size(), kVoiceNameMax);
  if (stem.size() > room) stem.resize(room);
  name.Assign(stem + number);
  return name;
}

struct Known {
  int64_t size, modifiedNs, changedNs;
  uint64_t inode;
  bool failed;
  bool seen;
};

// The character after the folder must be a slash, so "/banks2/a" is not under "/banks". A folder
// that ends in a slash, such as "/", has already matched it.
bool IsUnder(const std::string& path, const std::string& folder) {
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
  return folder.back() == '/' || path[folder.size()] == '/';
}

// Tells directories apart by identity, since one directory can be reached by several paths through
// links.
struct DirectoryId {
  uint64_t device, inode;
  bool operator==(const DirectoryId&) const = default;
};
struct DirectoryIdHash {
  size_t operator()(const DirectoryId& d) const { return d.device * 1000003u ^ d.inode; }
};

// One scan's state, on the scanning thread.
struct Scanner {
  Catalogue& catalogue;
  ScanProgress& progress;
  ScanReport& report;
  std::unordered_map<std::string, Known> known;
  std::unordered_set<DirectoryId, DirectoryIdHash> walked;
  std::vector<ReadFile> batch;
};

bool FlushBatch(Scanner& s) {
  if (s.batch.empty() || s.report.failed) return !s.report.failed;
  bool ok = BeginCatalogueBatch(s.catalogue);
  for (const ReadFile& r : s.batch) ok = ok && PutCatalogueFile(s.catalogue, r);
  ok = ok && CommitCatalogueBatch(s.catalogue);
  if (!ok) {
    s.report.failed = true;
    s.report.damaged = CatalogueDamaged(s.catalogue);
    s.report.error = CatalogueError(s.catalogue);
  }
  s.batch.clear();
  return ok;
}

ReadFile ReadVoiceFileAt(const DiskPath& path, const FileStamp& stamp) {
  std::vector<uint8_t> bytes;
  WholeRead got = WholeRead::TooLong;
  if (static_cast<size_t>(stamp.size) <= kVoiceFileMax)
    got = ReadWholeFile(path, kVoiceFileMax, bytes);
  const bool failed = got == WholeRead::Missing || got == WholeRead::Failed;
  ReadFile read =
      got == WholeRead::Read ? ParseVoiceFile(path, bytes.data(), bytes.size()) : ReadFile{};
  read.file.path = path;
  if (failed) read.file.failure = kCannotRead;
  read.file.size = stamp.size;
  read.file.modifiedNs = stamp.modifiedNs;
  read.file.changedNs = stamp.changedNs;
  read.file.inode = stamp.inode;
  return read;
}

void TakeFile(Scanner& s, const DiskPath& path, const FileStamp& stamp) {
  ++s.progress.files;
  ++s.report.files;
  auto k = s.known.find(path.bytes);
  if (k != s.known.end()) {
    k->second.seen = true;
    // A file that could not be read is tried again: its permissions may
    // have changed without its time.
    // A copy over it that kept its size and time still changed the status
    // (or the inode): read it.
    if (!k->second.failed && k->second.size == stamp.size &&
        k->second.modifiedNs == stamp.modifiedNs && k->second.changedNs == stamp.changedNs &&
        k->second.inode == stamp.inode) {
      ++s.report.skipped;
      return;
    }
  }
  ReadFile read = ReadVoiceFileAt(path, stamp);
  ++s.progress.read;
  ++s.report.read;
  s.progress.voices += static_cast<int>(read.voices.size());
  s.report.voices += static_cast<int>(read.voices.size());
  if (!read.file.failure.empty()) ++s.progress.unreadable;
  s.batch.push_back(std::move(read));
  if (static_cast<int>(s.batch.size()) >= kScanBatchFiles) FlushBatch(s);
}

// A folder that cannot be entered is told; what the catalogue has below it
// counts as seen, so that it is kept.
void KeepLockedFolder(Scanner& s, const DiskPath& folder) {
  s.report.lockedFolders.push_back(folder.bytes);
  s.report.notes.push_back(folder.bytes + kKeptNote);
  for (auto& [path, known] : s.known)
    if (IsUnder(path, folder.bytes)) known.seen = true;
}

void Walk(Scanner& s, const DiskPath& directory, int depth) {
  FileStamp here;
  if (depth > kDepthMax || !ReadFileStamp(directory, here) ||
      !s.walked.insert({here.device, here.inode}).second)
    return;  // a link back to a directory on the way
  DirSearch search;
  DirEntry entry;
  std::vector<DiskPath> below;
  // Every folder but the root lists "..": one that lists nothing could not
  // be opened.
  bool more = FindFirstEntryIn(search, directory, "*", kAttrDirectory, entry);
  if (!more && directory.bytes != "/") {
    KeepLockedFolder(s, directory);
    return;
  }
  for (; more; more = FindNextEntry(search, entry)) {
    if (s.progress.stop || s.report.failed) return;
    if (entry.diskName.bytes == "..") continue;
    const DiskPath path = JoinDiskPath(directory, entry.diskName);
    FileStamp stamp;
    if (!ReadFileStamp(path, stamp)) continue;
    if (stamp.directory)
      below.push_back(path);
    else
      TakeFile(s, path, stamp);
  }
  for (const DiskPath& d : below) Walk(s, d, depth + 1);
}

// Runs work(renderer, i) for i below count on threads workers (this one
// among them), until a stop; renderer is null unless renderers (the work
// measures).
template <typename Work>
void RunOnWorkers(Scanner& s, int threads, size_t count, bool renderers, const Work& work) {
  std::atomic<size_t> next{0};
  auto worker = [&] {
    FeatureRenderer* renderer = renderers ? MakeFeatureRenderer() : nullptr;
    for (size_t i = next++; i < count && !s.progress.stop; i = next++) work(renderer, i);
    if (renderer) FreeFeatureRenderer(renderer);
  };
  std::vector<std::thread> pool;
  const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(threads), count));
  for (int t = 1; t < n; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
}

void FailWriting(Scanner& s) {
  s.report.failed = true;
  s.report.damaged = CatalogueDamaged(s.catalogue);
  s.report.error = CatalogueError(s.catalogue);
}

// The sounds due measured and categorized, a batch of them written at a
// time; a sound is categorized on the worker that measured it, so the
// question later reads the answer rather than works it out.
void MeasureDueHeld(Scanner& s, int threads, const std::vector<FeaturesDue>& due,
                    const CategoryModel* model) {
  s.progress.featuresDue = static_cast<int>(due.size());
  std::vector<SoundFeatures> made(std::min<size_t>(due.size(), kFeatureBatch));
  std::vector<uint8_t> categories(made.size(), kNoCategory);
  for (size_t first = 0; first < due.size() && !s.progress.stop && !s.report.failed;
       first += kFeatureBatch) {
    const size_t count = std::min<size_t>(kFeatureBatch, due.size() - first);
    // A stop (the program ending) leaves the batch at once: what was
    // measured of it is measured again by the next scan.
    RunOnWorkers(s, threads, count, true, [&](FeatureRenderer* renderer, size_t i) {
      MeasureVoice(*renderer, due[first + i].data, made[i]);
      if (model) categories[i] = static_cast<uint8_t>(CategorizeSound(*model, made[i]));
      ++s.progress.featuresMade;
    });
    if (s.progress.stop) return;
    bool ok = BeginCatalogueBatch(s.catalogue);
    for (size_t i = 0; i < count && ok; ++i)
      ok = PutSoundFeatures(s.catalogue, due[first + i].fingerprint, made[i],
                            {categories[i], model ? model->labels : 0});
    ok = ok && CommitCatalogueBatch(s.catalogue);
    if (!ok) FailWriting(s);
    s.report.featuresMade += static_cast<int>(count);
  }
}

// The sounds measured before whose category another labelled set gave (a
// catalogue from before categories, a label table changed since): asked
// again, on the workers, without measuring.
void CategorizeDueHeld(Scanner& s, int threads, const CategoryModel& model) {
  std::optional<VoiceFingerprint> after;
  while (!s.progress.stop && !s.report.failed) {
    const std::vector<CategoryDue> due =
        ListCategoriesDue(s.catalogue, model.labels, after, kCategoryBatch);
    if (due.empty()) return;
    after = due.back().fingerprint;
    std::vector<uint8_t> categories(due.size());
    RunOnWorkers(s, threads, due.size(), false, [&](FeatureRenderer*, size_t i) {
      categories[i] = static_cast<uint8_t>(CategorizeSound(model, due[i].features));
    });
    if (s.progress.stop) return;
    bool ok = BeginCatalogueBatch(s.catalogue);
    for (size_t i = 0; i < due.size() && ok; ++i)
      ok = PutSoundCategory(s.catalogue, due[i].fingerprint, {categories[i], model.labels});
    ok = ok && CommitCatalogueBatch(s.catalogue);
    if (!ok) FailWriting(s);
    s.report.categorized += static_cast<int>(due.size());
  }
}

void MeasureDue(Scanner& s, int threads, const DiskPath& lockPath) {
  FileLock lock;
  if (!lockPath.bytes.empty() && TakeFileLock(lockPath, lock) == LockResult::HeldElsewhere) {
    s.report.notes.push_back(kMeasuredElsewhere);
    s.report.measuredElsewhere = true;
    return;
  }
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const std::vector<FeaturesDue> due = ListFeaturesDue(s.catalogue);
  // The model is made only for work (a stale label table measures its
  // voices again); no label table (an install without its data) leaves
  // the sounds without category.
  const uint64_t labels = ReadCategoryLabels();
  CategoryModel model;
  const bool categorize =
      labels != 0 && (!due.empty() || !ListCategoriesDue(s.catalogue, labels, {}, 1).empty()) &&
      MakeCategoryModel(model);
  MeasureDueHeld(s, threads, due, categorize ? &model : nullptr);
  if (categorize && !s.progress.stop && !s.report.failed) CategorizeDueHeld(s, threads, model);
  ReleaseFileLock(lock);
}

}  // namespace

ReadFile ParseVoiceFile(const DiskPath& path, const uint8_t* bytes, size_t size) {
  ReadFile read;
  read.file.path = path;
  read.file.size = static_cast<int64_t>(size);
  const bool bank = HasBankFileSuffix(path.bytes);
  FileVoices found = ReadVoicesOfBytes(bytes, size, bank);
  read.file.kind = found.kind;
  if (bank && found.voices.empty()) read.file.failure = kNoRecord;
  for (FileVoice& v : found.voices) {
    if (!bank) v.name = MessageName(path, v.slot - 1u, found.voices.size());
    read.voices.push_back({v.slot, v.name, v.data});
  }
  return read;
}

ReadFile ReadVoiceFile(const DiskPath& path) {
  FileStamp stamp;
  if (!ReadFileStamp(path, stamp) || stamp.directory) {
    ReadFile read;
    read.file.path = path;
    read.file.failure = kCannotRead;
    return read;
  }
  return ReadVoiceFileAt(path, stamp);
}

ScanReport ScanFolders(Catalogue& catalogue, const ScanRequest& request, ScanProgress& progress) {
  ScanReport report;
  Scanner s{catalogue, progress, report, {}, {}, {}};
  for (CatalogueFile& f : ListCatalogueFiles(catalogue))
    s.known[f.path.bytes] = {f.size, f.modifiedNs, f.changedNs, f.inode, !f.failure.empty(), false};
  std::vector<std::string> walkedFolders;
  for (const DiskPath& folder : request.folders) {
    if (!CanEnterDirectory(folder)) {
      // An unmounted disk is not a deleted one: its voices are kept.
      report.lockedFolders.push_back(folder.bytes);
      report.notes.push_back(folder.bytes + kKeptNote);
      continue;
    }
    walkedFolders.push_back(folder.bytes);
    Walk(s, folder, 0);
  }
  FlushBatch(s);
  if (progress.stop || report.failed) return report;
  bool ok = BeginCatalogueBatch(catalogue);
  for (const auto& entry : s.known) {
    const std::string& path = entry.first;
    if (entry.second.seen) continue;
    const bool under = std::any_of(walkedFolders.begin(), walkedFolders.end(),
                                   [&](const std::string& f) { return IsUnder(path, f); });
    if (!under) continue;
    ok = ok && DropCatalogueFile(catalogue, {path});
    ++report.dropped;
  }
  ok = ok && DropUnusedFeatures(catalogue) && CommitCatalogueBatch(catalogue);
  if (!ok) {
    report.failed = true;
    report.damaged = CatalogueDamaged(catalogue);
    report.error = CatalogueError(catalogue);
    return report;
  }
  if (request.features) MeasureDue(s, request.threads, request.measureLock);
  for (const CatalogueFile& f : ListCatalogueFiles(catalogue))
    if (!f.failure.empty()) report.unreadable.push_back(f.path.bytes + ": " + f.failure);
  std::sort(report.unreadable.begin(), report.unreadable.end());
  return report;
}

std::string FormatScanProgress(const ScanProgress& p) {
  std::string line = "Scanned " + std::to_string(p.files) + " files, read " +
                     std::to_string(p.read) + ", " + std::to_string(p.voices) + " voices";
  if (p.unreadable > 0) line += ", " + std::to_string(p.unreadable) + " unreadable";
  if (p.featuresDue > 0)
    line += ", sounds " + std::to_string(p.featuresMade) + "/" + std::to_string(p.featuresDue);
  if (p.graphDue > 0)
    line += ", graph " + std::to_string(p.graphMade) + "/" + std::to_string(p.graphDue);
  return line;
}
