#pragma once
// The file selector dialog, the listings it is built on, and FileExists.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/counted_text.h"
#include "platform/file_services.h"

// What one listing pass holds at most; the first ones in name order are
// listed, with a message that there were more.
constexpr int kFileListCapacity = 4096;
constexpr int kDirListCapacity = 1024;  // subdirectories, ".." besides them
constexpr int kDriveCapacity = 26;
constexpr int kListNameMax = 255;

using ListName = CountedText<kListNameMax>;

enum class EntryKind : uint8_t { File, Directory, Parent, Drive, Examples };

// One listed entry: its name as shown (code page 437, "?" marks) and as it
// is on disk, which is what a pick opens.
struct ListEntry {
  ListName text;
  ListName diskName;
  EntryKind kind;
  uint8_t drive;      // a drive entry's drive
  uint8_t differsAt;  // where its text first differs from its neighbours' in the list
};

// The file names of the last listing pass, entries 1 to FileListCount().
int FileListCount();
const ListEntry& FileListEntry(int i);

// The subdirectories of the last listing pass, 1 to DirListCount(), and
// after them the drive entries ("-a-") and, when the example banks are
// there, the entry that goes to them ("examples", an entry of its own kind
// whatever a directory may be called).
int DirListCount();
const ListEntry& DirListEntry(int i);

// True when the last listing pass found more than its list holds.
bool FileListCut();
bool DirListCut();

// What a row of width characters shows of a text: all of it when it fits;
// else its start, "~" and then from where it differs from its neighbours
// (as far as the end), so that long names that begin alike look different.
std::string ShortenForRow(std::string_view text, int width, int differsAt);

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
void ListFiles(std::string_view mask);
void ListDirectories();

// The lists of one listing pass of the selector's directory: subdirectories,
// drive entries, files. A directory that has gone (or may no longer be
// entered) gives way to its nearest parent that may.
// Returns the directory total (subdirectories plus drives).
int FillSelectorLists(std::string_view mask);

// The mask a listing pass takes from a name: "*" and up to four characters
// from the name's last "."; the previous mask when the name has no ".".
std::string MaskForName(std::string_view name, std::string_view previous);

// Both lists empty, as at the start of a run.
void ResetFileSelector();
