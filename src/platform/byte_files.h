#pragma once
// Byte files and text files: read, created to replace a file whole, deleted,
// renamed and stamped. Only regular files are ever opened, so a directory, a
// pipe or a device can neither hang nor confuse a reader.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk_names.h"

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

// ---- Stamps --------------------------------------------------------------

// What tells that a file changed since it was last read (its size and
// modification time), and what tells one directory from another reached
// twice through links.
struct FileStamp {
  int64_t size = 0;
  int64_t modifiedNs = 0;  // nanoseconds since the epoch
  int64_t changedNs = 0;   // the status's change (a write, a time set back): the same
  uint64_t device = 0, inode = 0;
  bool directory = false;  // else a regular file
};

// False when the path names neither a regular file nor a directory (links
// are followed).
bool ReadFileStamp(const DiskPath& path, FileStamp& stamp);

// Renames a file within its file system, replacing any file named to.
bool RenameFile(const DiskPath& from, const DiskPath& to);

// A file this process may not write, beside one it may (a database's
// companion left read-only), given the other's permissions; true when the
// file may be written now. Only the file's owner can do it.
bool MakeWritableLike(const DiskPath& file, const DiskPath& model);
