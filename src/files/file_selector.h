#pragma once
// The file selector dialog, the listings it is built on, and FileExists.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/counted_text.h"
#include "platform/file_services.h"

constexpr int kFileListCapacity = 255;
constexpr int kDirListCapacity = 64;  // subdirectories and drive entries together
constexpr int kListNameMax = 255;

using ListName = CountedText<kListNameMax>;

// One listed entry: its name as shown (code page 437, "?" marks) and as it
// is on disk, which is what a pick opens.
struct ListEntry {
  ListName text;
  ListName diskName;
};

// The file names of the last listing pass, entries 1 to FileListCount().
int FileListCount();
const ListEntry& FileListEntry(int i);

// The subdirectories of the last listing pass, 1 to DirListCount(), and
// after them the drive entries ("-a-").
int DirListCount();
const ListEntry& DirListEntry(int i);

// A name the user accepted: as the name field showed it, for messages, and
// the file it stands for on disk.
struct ChosenName {
  std::string text;  // empty after Cancel
  DiskPath path;     // empty when the text can name no file ("*", a "?" for no entry)
};

// Lets the user name a file, with proposal in the name field. The selector
// lists a directory of its own, where the last accepted name was; after
// Cancel the next one starts where this one did. An accepted path is absolute.
ChosenName SelectFile(std::string_view title, std::string_view proposal);
// The same in the directory of a file (absolute, on disk), proposing its name,
// which then stands for that very file.
ChosenName SelectFileAt(std::string_view title, const DiskPath& file);

// The directory the selector lists, absolute.
DiskPath SelectorDirectory();

// True when the name is not empty and names a file that can be opened for
// reading.
bool FileExists(std::string_view name);
bool FileExists(const DiskPath& path);

uint8_t CountDrives();
void SelectDrive(uint8_t drive);
void ListFiles(std::string_view mask);
// Lists at most room subdirectories, so that the drive entries still fit.
void ListDirectories(int room);

// The lists of one listing pass of the selector's directory: subdirectories,
// drive entries, files.
// Returns the directory total (subdirectories plus drives).
int FillSelectorLists(std::string_view mask);

// The mask a listing pass takes from a name: "*" and up to four characters
// from the name's last "."; the previous mask when the name has no ".".
std::string MaskForName(std::string_view name, std::string_view previous);

// Both lists empty, as at the start of a run.
void ResetFileSelector();
