/*
 * Opens the catalogue, brings its voices into memory and keeps the two in step afterwards.
 * OpenLibrary fills a Library; ReloadLibrary and LoadLibrarySounds renew parts of it later and
 * need the path and catalogue it left there. A null library.catalogue is the mark of a failed
 * opening, and the later calls test it before they use it. The graph is loaded after the voices
 * because it is checked against them. Tag changes go to the catalogue first and to the index
 * second.
 */
#include "library/library.h"

#include <algorithm>
#include <iterator>

#include "library/sound_index.h"
#include "platform/directories.h"
#include "platform/example_banks.h"

namespace {

// The graph kept beside the catalogue, when it holds exactly the loaded
// sounds; one that cannot be used is removed, so that the next scan makes
// it again.
void LoadSounds(Library& library) {
  if (!library.withSounds) return;
  const DiskPath file = SoundIndexPath(library.path);
  SoundIndexLoad load = LoadSoundIndex(file, library.index);
  if (load.file == SoundIndexFile::Loaded)
    library.index.sounds = std::move(load.sounds);
  else if (load.file != SoundIndexFile::Absent)
    DeleteFile(file);
}

}  // namespace

bool OpenLibrary(const DiskPath& path, Library& library) {
  library.path = path;
  CatalogueOpening opening = OpenCatalogue(path);
  // At most two loads are tried. Damage found by the first has the catalogue rebuilt and loaded
  // again; any other failure, or a second one, ends the opening.
  for (int attempt = 0; opening.catalogue; ++attempt) {
    int skipped = 0;
    if (LoadLibraryIndex(*opening.catalogue, library.index, &skipped)) break;
    if (attempt > 0 || !CatalogueDamaged(*opening.catalogue)) {
      // The error is read before the reset, since it is asked of the open catalogue.
      opening.error = CatalogueError(*opening.catalogue);
      opening.catalogue.reset();
      break;
    }
    opening = RebuildDamagedCatalogue(std::move(opening.catalogue), path);
  }
  // Copied before the test for a catalogue, so that a failed opening still tells its notice and
  // error.
  library.notice = opening.notice;
  library.error = opening.error;
  library.fresh = opening.created;
  library.catalogue = std::move(opening.catalogue);
  if (!library.catalogue) return false;
  LoadSounds(library);
  // Only a catalogue just created gets the examples' folder; later openings leave the folder list
  // as it is.
  if (opening.created) {
    const DiskPath examples = ExampleDirectory();
    if (!examples.bytes.empty())
      AddCatalogueFolder(*library.catalogue, LibraryFolderPath(examples));
  }
  return true;
}

// Unlike OpenLibrary, a failed load here is not followed by a rebuild; it only returns false.
bool ReloadLibrary(Library& library) {
  if (!library.catalogue || !LoadLibraryIndex(*library.catalogue, library.index)) return false;
  LoadSounds(library);
  return true;
}

void LoadLibrarySounds(Library& library) {
  if (library.index.sounds || !library.catalogue) return;
  SoundIndexLoad load = LoadSoundIndex(SoundIndexPath(library.path), library.index);
  if (load.file == SoundIndexFile::Loaded) library.index.sounds = std::move(load.sounds);
}

bool HasLibraryTag(const LibraryIndex& index, const std::string& tag,
                   VoiceFingerprint fingerprint) {
  return std::any_of(index.tags.begin(), index.tags.end(), [&](const LibraryTag& t) {
    return t.fingerprint == fingerprint && t.tag == tag;
  });
}

// The tags stay by tag, then place, as the catalogue loads them: a tag
// given now goes after its others, as the catalogue places it.
bool SetLibraryTag(Library& library, const std::string& tag, VoiceFingerprint fingerprint,
                   bool give) {
  std::vector<LibraryTag>& tags = library.index.tags;
  const bool has = HasLibraryTag(library.index, tag, fingerprint);
  // Giving a tag that is there, or taking one that is not, succeeds without a write, even with no
  // catalogue.
  if (give == has) return true;
  if (!library.catalogue) return false;
  if (!give) {
    if (!DropCatalogueTag(*library.catalogue, tag, fingerprint)) return false;
    std::erase_if(
        tags, [&](const LibraryTag& t) { return t.fingerprint == fingerprint && t.tag == tag; });
    return true;
  }
  if (!PutCatalogueTag(*library.catalogue, tag, fingerprint)) return false;
  // The search needs the tags sorted by name; it ends just past the last entry of this tag, or
  // where its first belongs.
  const auto end =
      std::upper_bound(tags.begin(), tags.end(), tag,
                       [](const std::string& t, const LibraryTag& at) { return t < at.tag; });
  // One past the tag's last place: after places 1, 2 and 4 comes 5, the gap staying open. A tag
  // without entries starts at 1.
  const int64_t place =
      end != tags.begin() && std::prev(end)->tag == tag ? std::prev(end)->place + 1 : 1;
  tags.insert(end, {tag, fingerprint, place});
  return true;
}

// All trailing slashes go, but the root keeps its only one: "/a//" becomes "/a" and "/" stays.
DiskPath LibraryFolderPath(const DiskPath& folder) {
  DiskPath path =
      IsAbsoluteDiskPath(folder) ? folder : JoinDiskPath(CurrentDiskDirectory(), folder);
  while (path.bytes.size() > 1 && path.bytes.back() == '/') path.bytes.pop_back();
  return path;
}

DiskPath LibraryFolderToAdd(const DiskPath& folder) {
  const DiskPath path = LibraryFolderPath(folder);
  const DiskPath real = RealDirectoryPath(path);
  // A folder whose real path comes back empty is kept under its absolute name.
  return real.bytes.empty() ? path : real;
}

SoundFeatures FeaturesOfVoice(const LibraryIndex& index, const VoiceData& voice) {
  const VoiceFingerprint fingerprint = FingerprintVoice(voice);
  for (const LibraryVoice& v : index.voices)
    if (v.fingerprint == fingerprint && v.features != kNoFeatures)
      return index.features[static_cast<size_t>(v.features)];
  SoundFeatures features;
  FeatureRenderer* renderer = MakeFeatureRenderer();
  MeasureVoice(*renderer, voice, features);
  FreeFeatureRenderer(renderer);
  return features;
}
