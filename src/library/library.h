#pragma once
// The user's library as the program opens it: the catalogue at its place,
// the example banks' folder in it from the first start, and its voices in
// memory for the queries.
#include <string>

#include "library/catalogue.h"
#include "library/library_index.h"

struct Library {
  CatalogueHandle catalogue;
  LibraryIndex index;
  DiskPath path;
  std::string notice;  // one line to tell (a damaged catalogue moved aside)
  std::string error;   // why it could not be opened
  bool fresh = false;  // new or made again: its folders want a scan
  // The graph over a large library's sounds loaded with its voices: only
  // --like asks it, and it takes a second and more memory than the voices.
  // Without it, LoadLibrarySounds loads it when --like is first asked.
  bool withSounds = true;
};

// Opens the catalogue at path (CataloguePath() for the user's) and loads
// its voices; false, with error set, when it cannot be opened. Damage found
// while loading moves it aside as the opening does.
bool OpenLibrary(const DiskPath& path, Library& library);
// Loads the voices again, after a scan.
bool ReloadLibrary(Library& library);
// For a library loaded without its graph (withSounds false): the graph
// kept beside the catalogue, when it holds exactly the loaded sounds. One
// that does not is left in place: a scan may be putting a newer one there
// for the load that follows it.
void LoadLibrarySounds(Library& library);

// The tag the Library screen's favourite key gives and takes; on the
// command line it is a tag as any other (--tag Favourite FILE).
constexpr char kFavouriteTag[] = "Favourite";

// Whether the voices of fingerprint carry tag.
bool HasLibraryTag(const LibraryIndex& index, const std::string& tag, VoiceFingerprint fingerprint);
// Gives the tag to (or takes it from) the voices of fingerprint in the
// catalogue and in the voices in memory alike, so that no load follows;
// false, changing neither, when the catalogue cannot be written.
bool SetLibraryTag(Library& library, const std::string& tag, VoiceFingerprint fingerprint,
                   bool give);

// A voice's sound features: those its fingerprint has in the library, else
// measured now.
SoundFeatures FeaturesOfVoice(const LibraryIndex& index, const VoiceData& voice);

// A folder as the catalogue keeps it: absolute (taken in the current
// directory), without a trailing "/".
DiskPath LibraryFolderPath(const DiskPath& folder);
// A folder to add to the library: as LibraryFolderPath, its links
// resolved, so that a second name of a folder (or of one below it) is the
// same folder and its voices are not catalogued twice.
DiskPath LibraryFolderToAdd(const DiskPath& folder);
