#pragma once
// The file selector dialog, the listings it is built on, and FileExists.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/counted_text.h"

constexpr int kFileListCapacity = 255;
constexpr int kDirListCapacity = 64;  // subdirectories, drive and example entries together
constexpr int kListNameMax = 255;

using ListName = CountedText<kListNameMax>;

// The file names of the last listing pass, entries 1 to FileListCount().
int FileListCount();
const ListName& FileListEntry(int i);

// The subdirectories of the last listing pass, 1 to DirListCount(), and
// after them the drive entries ("-a-") and, when the example banks are
// there, the entry that goes to them ("examples", an entry of its own kind
// whatever a directory may be called).
int DirListCount();
const ListName& DirListEntry(int i);

// Lets the user name a file. name comes in as the proposal and goes out as
// the accepted name, or empty after Cancel.
void SelectFile(std::string_view title, std::string& name);

// True when the name is not empty and names a file that can be opened for
// reading and writing.
bool FileExists(std::string_view name);

uint8_t CountDrives();
void SelectDrive(uint8_t drive);
void ListFiles(std::string_view mask);
// Lists at most room subdirectories, so that the drive and example entries still fit.
void ListDirectories(int room);

// The lists of one listing pass: subdirectories, drive entries, the example
// entry, files. Returns the directory total (all but the files).
int FillSelectorLists(std::string_view mask);

// The mask a listing pass takes from a name: "*" and up to four characters
// from the name's last "."; the previous mask when the name has no ".".
std::string MaskForName(std::string_view name, std::string_view previous);

// Both lists empty, as at the start of a run.
void ResetFileSelector();
