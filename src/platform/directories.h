#pragma once
// Directories: listings with masks, making, entering, the current one, and
// the one drive.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk_names.h"

constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

// Directories are 0x10. Names beginning with "." are hidden, except "..",
// which a root directory does not have. An ordinary file is 0x20, and 0x21
// when it may not be written. Anything else (pipes, devices, sockets, broken
// links) is a system entry.
struct DirEntry {
  std::string name;   // the whole name as text (code page 437, "?" marks)
  DiskPath diskName;  // the same name on disk, relative to the searched directory
  uint8_t attributes;
};

// The state of one search, held by the caller between FindFirstEntry and
// FindNextEntry. The hits come in name order (of their text), ignoring case.
struct DirSearch {
  struct Hit {
    std::string name, diskName;
    uint8_t attributes;  // without the read-only bit, which is read on delivery
  };
  std::string directory;  // on disk, with its "/"; "" for the current directory
  std::vector<Hit> hits;
  size_t next = 0;
};

// Finds the entries whose names match the mask (which may start with a
// directory) and whose hidden, system and directory bits all lie in the
// attribute mask; ordinary files are always found. False when there is none.
// Masks are matched against the names' text, so "?" is one character.
bool FindFirstEntry(DirSearch& search, std::string_view mask, uint8_t attributes, DirEntry& entry);
// The same in a directory named as it is on disk ("" for the current one).
bool FindFirstEntryIn(DirSearch& search, const DiskPath& directory, std::string_view mask,
                      uint8_t attributes, DirEntry& entry);
bool FindNextEntry(DirSearch& search, DirEntry& entry);

// The file system's rule for masks: case is ignored; name and mask are split
// at their last "." into a stem and an extension, and each part is matched
// on its own: "*" matches any run of characters, "?" one character or, at
// the end of its part, none. A name without "." has an empty extension, so
// "*.*" matches every name; a mask without "." is matched against the whole
// name.
bool MatchesMask(std::string_view name, std::string_view mask);

// True when the path names a directory whose entries may be reached (it
// need not be readable: names typed whole still open there).
bool CanEnterDirectory(const DiskPath& path);
// The directory's own path, without links, "." or ".."; empty when it is
// none. Two names of one directory give the same.
DiskPath RealDirectoryPath(const DiskPath& path);

// Creates the directory and those above it that are missing, each readable
// only by its owner; true when it exists as a directory afterwards.
bool MakeDirectories(const DiskPath& path);
// The same for a directory the user names, as mkdir -p makes it: each with
// the modes the umask leaves. False with the part that could not be made
// and why, "out/a: Not a directory".
bool MakeDirectoriesWithUmask(const DiskPath& path, std::string* reason);

bool ChangeDirectory(std::string_view name);
bool ChangeDirectory(const DiskPath& path);
std::string CurrentDirectory();  // as text
DiskPath CurrentDiskDirectory();

// ---- Drives --------------------------------------------------------------

// On POSIX one drive, A (0), whose root is the file system's root; its
// current directory is the process's. On Windows the system's drive letters.

// The drives that exist, a bit each: A is bit 0, B bit 1, ... Z bit 25.
uint32_t ListDrives();
uint8_t GetCurrentDrive();
void SetCurrentDrive(uint8_t drive);  // a drive that does not exist changes nothing
// The directory a drive's entry leads to: the drive's current directory as
// the system keeps it, the process's own left where it is; empty for a
// drive that does not exist.
DiskPath DriveDirectory(uint8_t drive);
