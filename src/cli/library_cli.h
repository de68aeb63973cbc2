#pragma once
// The library from the command line: each question prints tab-separated
// rows (path, slot, name, fingerprint, and the distance where there is one)
// and exits 0 when done, 65 when the voice asked about is not there, 66 when
// a file or the library cannot be read. Besides the questions, three
// actions work on the catalogue itself: --scan, --rescan and
// --library-folders.
#include <string>
#include <vector>

#include "library/questions.h"

enum class LibraryAction : uint8_t { None, Ask, Scan, Rescan, Folders };

struct LibraryRequest {
  LibraryAction action = LibraryAction::None;
  LibraryQuestion question = LibraryQuestion::Find;  // Ask's
  std::string text;                  // --find's text, --near's and --like's FILE[:SLOT]
  std::vector<std::string> folders;  // --scan's
};

constexpr int kLibraryDone = 0;
constexpr int kLibraryNoVoice = 65;
constexpr int kLibraryCannotRead = 66;
constexpr int kLibraryRows = 20;  // --near and --like: the nearest this many

// Runs on the host installed: a scan's progress is looked at by its timer.
int RunLibraryCommand(const LibraryRequest& request);

// FILE[:SLOT] taken apart: the whole text when it names a file, else the
// part before a last ":" followed by digits. Slot 1 when none is given; 0
// when the slot is not a number from 1.
struct VoiceReference {
  std::string file;
  int slot;
};
VoiceReference ParseVoiceReference(const std::string& text);
