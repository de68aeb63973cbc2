#pragma once
// What each system's file services (posix/, windows/) give the portable
// files beside them. Only the platform's own files include this.
#include <string>
#include <string_view>

#include "platform/byte_files.h"
#include "platform/disk_names.h"

// The path on disk that stands for a name given as text (code page 437): its
// UTF-8 form when an entry of that name exists; otherwise the one entry of
// its directory whose text equals it ignoring case. found is false when
// neither exists (the UTF-8 form is then returned, for creating it) and
// always for names with "*".
std::string ResolveName(std::string_view text, bool& found);
// The same with a relative name taken in start (on disk; "" for the current
// directory).
std::string ResolveNameFrom(const std::string& start, std::string_view text, bool& found);
// A name given as it is on disk: found when an entry of that name exists.
std::string ResolveDiskPath(const DiskPath& path, bool& found);
// Directory part of a path, with its trailing separator, or "" for none.
std::string_view DirectoryPart(std::string_view path);
// A path the system can be given.
bool IsUsablePath(std::string_view path);
// A character that ends a directory's part of a path.
bool IsSeparator(char c);
// True when the entry at path may be written by this process.
bool MayWrite(const std::string& path);

// The absolute path without links, "." or ".."; empty when it does not exist.
std::string CanonicalPath(const std::string& path);
bool IsDirectoryPath(const std::string& path);
// Whether two canonical paths name the same place, case as the system takes it.
bool IsSamePath(const std::string& a, const std::string& b);
// Where an installed program's example banks are, after its directory.
extern const char kInstalledBanks[];

// The system's halves of the byte files (byte_files.h), the name resolved:
// null, or false, when it was not found or is no regular file.
ByteFileHandle OpenByteFileAt(const std::string& path, bool found);
// followLink false: a link there is replaced, not the file it names.
ByteFileHandle CreateByteFileAt(const std::string& path, bool found, std::string* reason,
                                bool followLink);
bool DeleteFileAt(const std::string& path, bool found);
// The next byte of a file being read without taking it; -1 at the end or
// after a failed read.
int PeekByteFile(ByteFile* file);
void SkipByteFile(ByteFile* file);

// The name of a save's temporary file, made by process: ".tavrel-PID-N.tmp".
std::string SaveTemporaryName(unsigned long process, unsigned n);
// The process that made a temporary file of that name; 0 for other names.
unsigned long SaveTemporaryOwner(std::string_view name);

// The backup a save keeps of the file it replaces (keys.480.bak, keys.SYX.bak),
// and whether a path is one, its extension in any case.
std::string BackupNameOf(const std::string& path);
bool IsBackupName(std::string_view path);
