#pragma once
// The library from the command line: each query prints tab-separated rows
// (path, slot, name, fingerprint, and the distance where there is one) and
// exits 0 when done, 65 when the voice asked about is not there, 66 when a
// file or the library cannot be read.
#include <string>
#include <vector>

enum class LibraryCommand : uint8_t {
  None,
  Find,
  Duplicates,
  SameNames,
  Near,
  Like,
  Scan,
  Rescan,
  Folders
};

struct LibraryRequest {
  LibraryCommand command = LibraryCommand::None;
  std::string text;                  // --find's text, --near's and --like's FILE[:SLOT]
  std::vector<std::string> folders;  // --scan's
};

constexpr int kLibraryDone = 0;
constexpr int kLibraryNoVoice = 65;
constexpr int kLibraryCannotRead = 66;
constexpr int kLibraryRows = 20;  // --near and --like: the nearest this many

int RunLibraryCommand(const LibraryRequest& request);

// FILE[:SLOT] taken apart: the whole text when it names a file, else the
// part before a last ":" followed by digits. Slot 1 when none is given; 0
// when the slot is not a number from 1.
struct VoiceReference {
  std::string file;
  int slot;
};
VoiceReference ParseVoiceReference(const std::string& text);
