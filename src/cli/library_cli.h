#pragma once
// The library from the command line: each question prints tab-separated
// rows (path, slot, name, fingerprint, and the distance where there is one)
// and exits 0 when done, 65 when the voice asked about is not there, 66 when
// a file or the library cannot be read. Besides the questions, actions
// work on the catalogue itself: --scan, --rescan, --library-folders,
// --forget-folder, and
// --tag, --untag (a tag given to or taken from the voices FILE[:SLOT]
// names, kept by fingerprint so that it follows a voice into its copies)
// and --tags (each tag with how many voices carry it).
#include <string>
#include <vector>

#include "library/questions.h"

enum class LibraryAction : uint8_t { None, Ask, Scan, Rescan, Folders, Forget, Tag, Untag, Tags };

struct LibraryRequest {
  LibraryAction action = LibraryAction::None;
  LibraryQuestion question = LibraryQuestion::Find;  // Ask's
  std::string text;                  // --find's text, --near's and --like's FILE[:SLOT], a tag
  std::vector<std::string> folders;  // --scan's, --forget-folder's
  std::vector<std::string> voices;   // --tag's and --untag's FILE[:SLOT]
  bool json = false;                 // --format json: the rows as a JSON array of objects
  std::string out;  // a question's --out: its first 16 voices as a bank (*.480), or all as SysEx
};

constexpr int kLibraryDone = 0;
constexpr int kLibraryNoVoice = 65;
constexpr int kLibraryCannotRead = 66;
constexpr int kLibraryCannotWrite = 73;  // a question's --out
constexpr int kLibraryRows = 20;         // --near and --like: the nearest this many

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
