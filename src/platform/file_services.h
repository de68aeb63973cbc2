#pragma once
// File services: byte files, text files, directories, drives, environment.
//
// Names are relative to the current directory unless they say otherwise. A
// name that does not exist as typed stands for the one entry of its directory
// that equals it when case is ignored, if there is exactly one (case of
// every letter code page 437 has in both cases, LowerCp437). Names with
// "*" name no file. Only regular files are ever opened, so a directory, a
// pipe or a device can neither hang nor confuse a reader.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- Names ---------------------------------------------------------------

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

// ---- Byte files ----------------------------------------------------------

struct ByteFile;
struct ByteFileCloser {
  void operator()(ByteFile* file) const;  // CloseByteFile
};
using ByteFileHandle = std::unique_ptr<ByteFile, ByteFileCloser>;

// Opens an existing regular file for reading; read access is all it needs,
// so a read-only file, or one on a read-only file system, opens.
ByteFileHandle OpenByteFile(std::string_view name);
ByteFileHandle OpenByteFile(const DiskPath& path);
bool ByteFileAtEnd(ByteFile* file);        // true exactly when no byte is left
uint8_t ReadByteFromFile(ByteFile* file);  // 0 at the end
// True once a read failed; the file then reads as ended.
bool ByteFileReadFailed(ByteFile* file);

// Creates a file that will replace the file of that name. The bytes go into
// a new file beside it; FinishByteFile puts that file in place only after
// every byte was written and the file closed, with the replaced file's
// permissions. nullptr when it cannot be created (also when the file to be
// replaced may not be written, or is not a regular file). The new file is
// hidden, ".tavrel-PID-N.tmp"; those a killed save left in that directory
// are removed once their process is gone.
// A name with "?" that stands for no entry is not created. With reason, a
// failure also says why in a few words (without the name).
ByteFileHandle CreateByteFile(std::string_view name);
ByteFileHandle CreateByteFile(const DiskPath& path, std::string* reason = nullptr);
// The same for a file the program keeps for itself: a link of that name is
// replaced by the new file, never followed, so what it points to is left alone.
ByteFileHandle CreateOwnByteFile(const DiskPath& path);
void WriteByteToFile(ByteFile* file, uint8_t byte);
// Writes out, closes and puts the new file in place. False when anything
// failed: the new file is then removed and the old one is as it was. With
// keepBackup the file replaced is kept first, bytes unchanged, as its whole
// name with ".bak" added (an older one is replaced; a file named *.bak
// replaced keeps none). With reason, a failure also says why.
bool FinishByteFile(ByteFileHandle file, bool keepBackup = false, std::string* reason = nullptr);

// Closes a file. A created file that was not finished is removed.
void CloseByteFile(ByteFile* file);

// Deletes a regular file; false when it could not be deleted.
bool DeleteFile(std::string_view name);
bool DeleteFile(const DiskPath& path);

// ---- Whole files ---------------------------------------------------------

// A regular file read whole into bytes, at most cap of them.
enum class WholeRead : uint8_t {
  Missing,  // no regular file of that name, or it cannot be opened
  Read,
  TooLong,  // more than cap bytes: bytes holds the first cap
  Failed,   // a read failed: bytes holds what came before
};
WholeRead ReadWholeFile(const DiskPath& path, size_t cap, std::vector<uint8_t>& bytes);

// ---- Text files ----------------------------------------------------------

// A file read byte by byte (SysEx files are binary): bytes come back
// unchanged, 26 among them; at the physical end a read gives 26 and does not
// move, and the end test is true exactly there. Opening asks for read access
// only.
struct TextFile;
TextFile* OpenTextFile(std::string_view name);  // nullptr when it cannot be opened
TextFile* OpenTextFile(const DiskPath& path);
unsigned char ReadTextChar(TextFile* file);
bool TextFileAtEnd(TextFile* file);
void CloseTextFile(TextFile* file);

// ---- Directories ---------------------------------------------------------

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

// ---- Stamps --------------------------------------------------------------

// What tells that a file changed since it was last read (its size and
// modification time), and what tells one directory from another reached
// twice through links.
struct FileStamp {
  int64_t size = 0;
  int64_t modifiedNs = 0;  // nanoseconds since the epoch
  uint64_t device = 0, inode = 0;
  bool directory = false;  // else a regular file
};

// False when the path names neither a regular file nor a directory (links
// are followed).
bool ReadFileStamp(const DiskPath& path, FileStamp& stamp);

// Renames a file within its file system, replacing any file named to.
bool RenameFile(const DiskPath& from, const DiskPath& to);

// ---- Drives --------------------------------------------------------------

// One drive, A (0), whose root is the file system's root; its current
// directory is the process's.
uint8_t GetCurrentDrive();
void SetCurrentDrive(uint8_t drive);  // a drive that does not exist changes nothing

// ---- Locks ---------------------------------------------------------------

// An exclusive advisory lock on a file (created, empty, when missing). It
// lasts until it is released or the process ends, however it ends, so a
// program that was killed holds none.
struct FileLock {
  int handle = -1;
};
enum class LockResult : uint8_t { Taken, HeldElsewhere, Unavailable };
LockResult TakeFileLock(const DiskPath& path, FileLock& lock);
void ReleaseFileLock(FileLock& lock);  // nothing when none is held

// ---- Environment ---------------------------------------------------------

// The process's environment strings, NAME=value, in the process's order.
int EnvironmentCount();
std::string EnvironmentString(int i);  // from 1; beyond the count: ""
// The value of one variable; none when it is unset.
std::optional<std::string> EnvironmentValue(std::string_view name);
