#include "cli/library_cli.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "library/library.h"
#include "library/queries.h"
#include "library/scan.h"
#include "library/sound_features.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/file_services.h"

namespace {

constexpr auto kProgressEvery = std::chrono::milliseconds(1000);
constexpr auto kProgressLook = std::chrono::milliseconds(50);

// A path in a row: as on disk, with what would break a row made "?".
std::string RowPath(const std::string& bytes) {
  std::string path = bytes;
  for (char& c : path)
    if (c == '\t' || c == '\n' || c == '\r') c = '?';
  return path;
}

void PrintRow(const Library& library, uint32_t v, const float* distance) {
  const LibraryVoice& voice = library.index.voices[v];
  std::printf("%s\t%u\t%s\t%s", RowPath(library.index.files[voice.file].path).c_str(), voice.slot,
              Cp437ToUtf8(voice.name.View()).c_str(), FormatFingerprint(voice.fingerprint).c_str());
  if (distance) std::printf("\t%.4f", static_cast<double>(*distance));
  std::printf("\n");
}

// Groups one after another, an empty line between two.
void PrintGroups(const Library& library, const std::vector<std::vector<uint32_t>>& groups) {
  for (size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) std::printf("\n");
    for (uint32_t v : groups[g]) PrintRow(library, v, nullptr);
  }
}

void Warn(const std::string& line) {
  ConsoleWarn("tavrel: " + line);
}

// A scan on a thread of its own while this one writes its progress to
// standard error once a second.
ScanReport ScanWithProgress(Catalogue& catalogue, const ScanRequest& request) {
  ScanProgress progress;
  ScanReport report;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    report = ScanFolders(catalogue, request, progress);
    done = true;
  });
  auto last = std::chrono::steady_clock::now();
  while (!done) {
    std::this_thread::sleep_for(kProgressLook);
    if (std::chrono::steady_clock::now() - last >= kProgressEvery) {
      Warn(FormatScanProgress(progress));
      last = std::chrono::steady_clock::now();
    }
  }
  worker.join();
  Warn(FormatScanProgress(progress));
  for (const std::string& note : report.notes) Warn(note);
  for (const std::string& line : report.unreadable) Warn("unreadable: " + line);
  if (report.failed) Warn("the library cannot be written: " + report.error);
  return report;
}

bool ScanAll(Library& library) {
  ScanRequest request;
  request.folders = ListCatalogueFolders(*library.catalogue);
  const ScanReport report = ScanWithProgress(*library.catalogue, request);
  return !report.failed && ReloadLibrary(library);
}

// The user's library, scanned first when it is new.
bool Open(Library& library) {
  if (!OpenLibrary(CataloguePath(), library)) {
    Warn("cannot open the library " + library.path.bytes + ": " + library.error);
    return false;
  }
  if (!library.notice.empty()) Warn(library.notice);
  if (library.fresh && !ScanAll(library)) return false;
  return true;
}

struct QueryVoice {
  VoiceData data;
  uint32_t self = kNoVoice;  // the same voice in the index
};

int FindQueryVoice(const Library& library, const std::string& text, QueryVoice& query) {
  const VoiceReference ref = ParseVoiceReference(text);
  const DiskPath path = LibraryFolderPath(DiskPath{ref.file});
  const ReadFile read = ReadVoiceFile(path);
  if (!read.file.failure.empty()) {
    Warn("cannot read " + ref.file);
    return kLibraryCannotRead;
  }
  if (ref.slot < 1 || static_cast<size_t>(ref.slot) > read.voices.size()) {
    Warn(ref.file + " holds no voice " + std::to_string(ref.slot));
    return kLibraryNoVoice;
  }
  query.data = read.voices[static_cast<size_t>(ref.slot - 1)].data;
  for (uint32_t v = 0; v < library.index.voices.size(); ++v) {
    const LibraryVoice& voice = library.index.voices[v];
    if (voice.slot == ref.slot && library.index.files[voice.file].path == path.bytes)
      query.self = v;
  }
  return kLibraryDone;
}

int RunNearOrLike(Library& library, const std::string& text, bool bySound) {
  QueryVoice query;
  const int status = FindQueryVoice(library, text, query);
  if (status != kLibraryDone) return status;
  const std::vector<LibraryHit> hits =
      bySound ? FindLikeVoices(library.index, FeaturesOfVoice(library.index, query.data),
                               kLibraryRows, query.self)
              : FindNearVoices(library.index, query.data, kLibraryRows, query.self);
  for (const LibraryHit& hit : hits) PrintRow(library, hit.voice, &hit.distance);
  return kLibraryDone;
}

int RunScan(Library& library, const std::vector<std::string>& folders) {
  ScanRequest request;
  for (const std::string& folder : folders) {
    const DiskPath path = LibraryFolderPath(DiskPath{folder});
    if (!CanEnterDirectory(path)) {
      Warn("cannot read the folder " + folder);
      return kLibraryCannotRead;
    }
    if (!AddCatalogueFolder(*library.catalogue, path)) {
      Warn("the library cannot be written: " + CatalogueError(*library.catalogue));
      return kLibraryCannotRead;
    }
    request.folders.push_back(path);
  }
  return ScanWithProgress(*library.catalogue, request).failed ? kLibraryCannotRead : kLibraryDone;
}

bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

VoiceReference ParseVoiceReference(const std::string& text) {
  FileStamp stamp;
  const size_t colon = text.rfind(':');
  if (ReadFileStamp(DiskPath{text}, stamp) || colon == std::string::npos ||
      !AllDigits(text.substr(colon + 1)))
    return {text, 1};
  return {text.substr(0, colon), std::stoi(text.substr(colon + 1))};
}

int RunLibraryCommand(const LibraryRequest& request) {
  Library library;
  if (!Open(library)) return kLibraryCannotRead;
  switch (request.command) {
    case LibraryCommand::Find:
      for (const LibraryHit& hit :
           FindVoicesByName(library.index, Utf8ToCp437Marked(request.text, '?')))
        PrintRow(library, hit.voice, nullptr);
      return kLibraryDone;
    case LibraryCommand::Duplicates:
      PrintGroups(library, FindDuplicates(library.index));
      return kLibraryDone;
    case LibraryCommand::SameNames:
      PrintGroups(library, FindSameNames(library.index));
      return kLibraryDone;
    case LibraryCommand::Near:
      return RunNearOrLike(library, request.text, false);
    case LibraryCommand::Like:
      return RunNearOrLike(library, request.text, true);
    case LibraryCommand::Scan:
      return RunScan(library, request.folders);
    case LibraryCommand::Rescan:
      return library.fresh || ScanAll(library) ? kLibraryDone : kLibraryCannotRead;
    case LibraryCommand::Folders:
      for (const DiskPath& folder : ListCatalogueFolders(*library.catalogue))
        std::printf("%s\n", RowPath(folder.bytes).c_str());
      return kLibraryDone;
    case LibraryCommand::None:
      break;
  }
  return kLibraryDone;
}
