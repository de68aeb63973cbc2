#pragma once
// Names: the program's text (code page 437) and the names on disk, and paths
// taken apart and put together.
//
// Names are relative to the current directory unless they say otherwise. A
// name that does not exist as typed stands for the one entry of its directory
// that equals it when case is ignored, if there is exactly one (case of
// every letter code page 437 has in both cases, LowerCp437). Names with
// "*" name no file.
#include <string>
#include <string_view>

// The program's characters are code page 437; names on disk are UTF-8. A name
// given to a service as text is looked for in its UTF-8 form, and a name a
// service gives back as text is in code page 437, with "?" for each character
// code page 437 lacks (and each byte that is not UTF-8). As such a "?" cannot
// be typed back into the character it stands for, a name with "?" stands for
// the one entry of its directory whose text equals it; and every listed entry
// also keeps its name as it is on disk, a DiskPath, which the services take
// unchanged, so an entry opens when it is picked even where two look alike.
struct DiskPath {
  std::string bytes;  // as the file system has it; relative or absolute
};

DiskPath ConvertNameToDisk(std::string_view text);    // code page 437 to UTF-8
std::string ConvertNameToText(const DiskPath& path);  // UTF-8 to code page 437, "?" marks

// The path on disk a name given as text stands for, taken in a directory (on
// disk) unless the name is absolute, by the rules above: an existing entry as
// typed, else the one that equals it ignoring case, else the name's UTF-8
// form, to be created. Empty when it can name no file: it has "*", or a "?"
// that stands for no entry.
DiskPath ResolveNameIn(const DiskPath& directory, std::string_view name);

// Paths taken apart and put together without asking the disk.
DiskPath JoinDiskPath(const DiskPath& directory, const DiskPath& name);  // an absolute name: itself
DiskPath ParentOfDiskPath(const DiskPath& path);  // the directory it lies in; the root's is itself
DiskPath BaseOfDiskPath(const DiskPath& path);    // its last part
bool IsAbsoluteDiskPath(const DiskPath& path);
