#pragma once
// The catalogue: every voice of the files in the user's library folders,
// kept in an SQLite database. This is the only code that speaks SQL. The
// library never writes a user's file; it only reads them.
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/voice_bank.h"
#include "library/library_index.h"
#include "library/sound_features.h"
#include "library/voice_prints.h"
#include "platform/file_services.h"

constexpr int kCatalogueSchemaVersion = 4;

struct Catalogue;
struct CatalogueCloser {
  void operator()(Catalogue* catalogue) const;
};
using CatalogueHandle = std::unique_ptr<Catalogue, CatalogueCloser>;

// $XDG_DATA_HOME/tavrel/library.sqlite when XDG_DATA_HOME is absolute, else
// ~/.local/share/tavrel/library.sqlite; empty when neither can be told.
DiskPath CataloguePath();

struct CatalogueOpening {
  CatalogueHandle catalogue;  // null: error says why
  std::string error;
  // A damaged database was moved aside and a new one made: one line to tell.
  std::string notice;
  bool created = false;  // new (or rebuilt): it holds no voice yet
};

// Opens the catalogue at path, creating it (and its directory) or bringing
// an older schema up to date. A file that is not a sound database is moved
// aside as path.damaged-YYYYMMDD-HHMMSS and a new one made in its place.
CatalogueOpening OpenCatalogue(const DiskPath& path);

// A catalogue whose reads found it damaged (CatalogueDamaged), closed,
// moved aside and made new as OpenCatalogue does.
CatalogueOpening RebuildDamagedCatalogue(CatalogueHandle damaged, const DiskPath& path);

// ---- Folders ---------------------------------------------------------------

std::vector<DiskPath> ListCatalogueFolders(Catalogue& catalogue);
bool AddCatalogueFolder(Catalogue& catalogue, const DiskPath& folder);
// The folder out of the library with its files' voices (those below
// another of its folders too stay), in one transaction.
enum class ForgetFolder : uint8_t { Done, NotOne, Failed };
ForgetFolder ForgetCatalogueFolder(Catalogue& catalogue, const DiskPath& folder);

// ---- Files, as last read ---------------------------------------------------

struct CatalogueFile {
  DiskPath path;
  int64_t size, modifiedNs;
  int64_t changedNs = 0;  // the status's change time and the inode, as last read
  uint64_t inode = 0;
  VoiceFileKind kind;
  std::string failure;  // why it could not be read; empty when it was
};
std::vector<CatalogueFile> ListCatalogueFiles(Catalogue& catalogue);

struct FoundVoice {
  uint16_t slot;
  VoiceName name;
  VoiceData data;
};

// A file as a scan read it now.
struct ReadFile {
  CatalogueFile file;
  std::vector<FoundVoice> voices;
};

// Changes between Begin and Commit land together or not at all.
bool BeginCatalogueBatch(Catalogue& catalogue);
bool CommitCatalogueBatch(Catalogue& catalogue);
// Replaces what the catalogue held of the file.
bool PutCatalogueFile(Catalogue& catalogue, const ReadFile& read);
bool DropCatalogueFile(Catalogue& catalogue, const DiskPath& path);

// ---- Sound features --------------------------------------------------------

struct FeaturesDue {
  VoiceFingerprint fingerprint;
  VoiceData data;
};
// One voice for each fingerprint whose features are missing or were made
// by another version of the engine or of the measurement.
std::vector<FeaturesDue> ListFeaturesDue(Catalogue& catalogue);
// A sound's category (library/categories.h) and the version of the
// labelled set that gave it (HashCategoryLabels); kNoCategory and 0: none.
struct SoundCategory {
  uint8_t category = kNoCategory;
  uint64_t labels = 0;
};
bool PutSoundFeatures(Catalogue& catalogue, VoiceFingerprint fingerprint,
                      const SoundFeatures& features, const SoundCategory& category = {});
// The sounds of this engine and measurement whose category another
// labelled set gave, or none: at most most of them, in the catalogue's
// order of their fingerprints, from the first or from past after.
struct CategoryDue {
  VoiceFingerprint fingerprint;
  SoundFeatures features;
};
std::vector<CategoryDue> ListCategoriesDue(Catalogue& catalogue, uint64_t labels,
                                           std::optional<VoiceFingerprint> after = {},
                                           int most = INT32_MAX);
bool PutSoundCategory(Catalogue& catalogue, VoiceFingerprint fingerprint,
                      const SoundCategory& category);
// Features no voice has any more.
bool DropUnusedFeatures(Catalogue& catalogue);
// The fingerprints with features of this engine and measurement; -1 when
// it cannot be read.
int64_t CountCatalogueSounds(Catalogue& catalogue);
// The voices, quickly: no more sounds than voices.
int64_t CountCatalogueVoices(Catalogue& catalogue);

// ---- Tags ------------------------------------------------------------------

// A tag given to every voice of one fingerprint, after the tag's others (a
// list's order); giving it again changes nothing.
bool PutCatalogueTag(Catalogue& catalogue, const std::string& tag, VoiceFingerprint fingerprint);
bool DropCatalogueTag(Catalogue& catalogue, const std::string& tag, VoiceFingerprint fingerprint);

// ---- Everything, for the queries -------------------------------------------

// Rows that cannot be decoded are left out and counted in skipped. A
// sound's category is taken when the labelled set that gave it is the
// program's own now (ReadCategoryLabels), else left kNoCategory.
bool LoadLibraryIndex(Catalogue& catalogue, LibraryIndex& index, int* skipped = nullptr);

// The last failure came from a damaged database: close it and open it
// again, which moves it aside.
bool CatalogueDamaged(Catalogue& catalogue);
// The last failure's text, for a message.
std::string CatalogueError(Catalogue& catalogue);
