// Byte files on Windows: a save goes into a file beside the target and is
// moved over it, write-through, once every byte is written and flushed.
// Readers share their file for deletion, so a save can replace a file that
// is being read; the reader goes on reading the old bytes.
#include "platform/byte_files.h"

#include <cstdlib>
#include <string>

#include "platform/name_rules.h"
#include "platform/windows/windows_api.h"
#include "platform/windows/windows_files.h"

namespace {

// Only an empty reason is filled in, so the first cause stays and a later one does not overwrite
// it. A null reason is accepted.
bool Fail(std::string* reason, const std::string& why) {
  if (reason && reason->empty()) *reason = why;
  return false;
}

std::string TemporaryName(unsigned n) {
  // The process id goes into the name so that another run can tell whether the writer still lives;
  // n separates the files of one process.
  return SaveTemporaryName(GetCurrentProcessId(), n);
}

DWORD TemporaryFileOwner(std::string_view name) {
  return static_cast<DWORD>(SaveTemporaryOwner(name));
}

bool ProcessIsGone(DWORD pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  // Windows gives ERROR_INVALID_PARAMETER for an id that no process has. Other errors, such as
  // access denied, leave the process counted as running, so its file stays.
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
  // A process object can outlive its process while someone holds a handle to it; a zero-length
  // wait tells whether it has ended without blocking.
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

void RemoveStaleTemporaryFiles(const std::string& directory) {
  WIN32_FIND_DATAW data;
  HANDLE find =
      FindFirstFileW(SystemPath(DirectoryToOpen(directory) + "/.tavrel-*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = NarrowToUtf8(data.cFileName);
    const DWORD owner = TemporaryFileOwner(name);
    // Files of this process and of running ones may be saves in progress. A name that yields owner
    // 0 is left alone too.
    if (owner == 0 || owner == GetCurrentProcessId() || !ProcessIsGone(owner)) continue;
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      DeleteFileW(SystemPath(directory + name).c_str());
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

}  // namespace

// ---- Shared with the text files ---------------------------------------------

std::string LastErrorText() {
  // Read before anything else here, since further system calls can replace the thread's last
  // error. Callers likewise ask for the text right after the call that failed.
  const DWORD error = GetLastError();
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_WRITE_PROTECT:
      return "Read-only file system";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "File in use";
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return "File exists";
    case ERROR_DIRECTORY:
      return "Not a directory";
    default:
      return "Windows error " + std::to_string(error);
  }
}

bool IsRegularFileAttributes(unsigned long attributes) {
  // INVALID_FILE_ATTRIBUTES has every bit set, so it is ruled out by name before single bits are
  // looked at.
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

void* OpenRegularFile(const std::string& path) {
  if (!IsUsablePath(path)) return nullptr;
  // Without FILE_FLAG_BACKUP_SEMANTICS the system refuses to open a directory here, so only files
  // and devices get as far as the type check.
  HANDLE h = CreateFileW(SystemPath(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  // A device name such as CON opens like a file; its handle type is what gives it away.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return nullptr;
  }
  return h;
}

void* CreateRegularFile(const std::string& path, std::string* reason) {
  if (!IsUsablePath(path)) {
    Fail(reason, "not a usable name");
    return nullptr;
  }
  // OPEN_ALWAYS leaves existing contents alone, unlike CREATE_ALWAYS, so nothing is cut before the
  // handle is known to be on a disk. Others may read or delete the file meanwhile, but not write
  // it.
  HANDLE h = CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Fail(reason, LastErrorText());
    return nullptr;
  }
  // The file pointer is at 0 after opening, so SetEndOfFile empties the file. The type is tested
  // first and short-circuits, which keeps the truncation away from pipes and devices.
  if (GetFileType(h) != FILE_TYPE_DISK || !SetEndOfFile(h)) {
    Fail(reason, "not a regular file");
    CloseHandle(h);
    return nullptr;
  }
  return h;
}

bool MayWrite(const std::string& path) {
  // Looks at the read-only attribute alone; access rights are not asked about, so a later write
  // can still be refused. A missing entry gives false.
  const DWORD attributes = EntryAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
}

int PeekReader(FileReader& reader) {
  if (reader.pos < reader.len) return reader.buffer[reader.pos];
  if (reader.failed || !reader.handle) return -1;
  DWORD got = 0;
  // Reached only when the buffer is used up, so refilling it from the start loses nothing.
  if (!ReadFile(reader.handle, reader.buffer, sizeof reader.buffer, &got, nullptr)) {
    reader.failed = true;
    return -1;
  }
  // At the end pos and len stay equal, so the next peek asks the system again and sees bytes added
  // since.
  if (got == 0) return -1;
  reader.pos = 0;
  reader.len = got;
  return reader.buffer[0];
}

void SkipReader(FileReader& reader) {
  // Steps only over a byte already in the buffer: a skip without a peek after the last buffered
  // byte does nothing.
  if (reader.pos < reader.len) ++reader.pos;
}

// ---- Byte files ---------------------------------------------------------------

struct ByteFile {
  // Chooses the half in use: reader when false, the fields from handle on when true. CloseByteFile
  // cleans up accordingly.
  bool writing = false;
  FileReader reader;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Bytes go to newPath; targetPath is touched only by FinishByteFile. Both lie in one directory,
  // so the move stays on one volume.
  std::string newPath, targetPath;
  DWORD keptAttributes = 0;
  // Once set, further bytes are dropped and the target is not replaced; error holds the text of
  // the first failure.
  bool failed = false;
  std::string error;
  // True when newPath is no longer this object's to delete: after the move, or when it could not
  // be created at all.
  bool finished = false;
  size_t fill = 0;
  uint8_t out[4096];
};

void ByteFileCloser::operator()(ByteFile* file) const {
  CloseByteFile(file);
}

ByteFileHandle OpenByteFileAt(const std::string& path, bool found) {
  if (!found) return nullptr;
  void* handle = OpenRegularFile(path);
  if (!handle) return nullptr;
  ByteFileHandle file(new ByteFile);
  // From here the ByteFile owns the handle, and CloseByteFile closes it.
  file->reader.handle = handle;
  return file;
}

namespace {

// The whole path of an existing file, links followed.
std::string FinalPath(const std::string& path) {
  // Access 0 asks only for information, so a file open elsewhere does not stand in the way; the
  // backup flag lets directories open too.
  HANDLE h = CreateFileW(SystemPath(path).c_str(), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return path;
  std::wstring wide(32768, L'\0');
  const DWORD n = GetFinalPathNameByHandleW(h, wide.data(), static_cast<DWORD>(wide.size()),
                                            FILE_NAME_NORMALIZED);
  CloseHandle(h);
  // On success n is the length without the terminator; a too small buffer gives the size needed
  // instead. Either failure falls back to the path as given.
  if (n == 0 || n >= wide.size()) return path;
  wide.resize(n);
  return PathFromSystem(wide);
}

}  // namespace

int PeekByteFile(ByteFile* file) {
  return PeekReader(file->reader);
}

void SkipByteFile(ByteFile* file) {
  SkipReader(file->reader);
}

bool ByteFileReadFailed(ByteFile* file) {
  return file->reader.failed;
}

ByteFileHandle CreateByteFileAt(const std::string& path, bool found, std::string* reason,
                                bool followLink) {
  if (!IsUsablePath(path)) {
    Fail(reason, "not a usable name");
    return nullptr;
  }
  std::string target = path;
  DWORD attributes = EntryAttributes(path);
  // With links not followed, the link counts as absent: the new file takes the link's own place
  // and inherits no attributes from it.
  if (found && !followLink && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) found = false;
  if (found) {
    if (!IsRegularFileAttributes(attributes)) {
      Fail(reason, "not a regular file");
      return nullptr;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
      Fail(reason, "Permission denied");
      return nullptr;
    }
    // The save must replace the file behind the link, so the temporary file has to be made in that
    // file's directory.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) target = FinalPath(path);
  }
  static unsigned counter = 0;
  const std::string directory(DirectoryPart(target));
  ByteFileHandle file(new ByteFile);
  file->writing = true;
  file->targetPath = target;
  // The new file starts with plain attributes; these three are put back after the move. Read-only
  // cannot occur, as it was refused above.
  if (found)
    file->keptAttributes =
        attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  // Only a name already taken is worth another try with the next number; any other error would
  // repeat, so the loop ends at once.
  for (int attempt = 0; attempt < 100 && file->handle == INVALID_HANDLE_VALUE; ++attempt) {
    file->newPath = directory + TemporaryName(++counter);
    // CREATE_NEW fails on an existing name instead of emptying it, and share mode 0 keeps others
    // out until the file is closed.
    file->handle = CreateFileW(SystemPath(file->newPath).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file->handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file->handle == INVALID_HANDLE_VALUE) {
    Fail(reason, LastErrorText());
    // The name in newPath may belong to someone else's file; marking this one finished keeps
    // CloseByteFile from deleting it.
    file->finished = true;
    return nullptr;
  }
  RemoveStaleTemporaryFiles(directory);
  return file;
}

namespace {

// A file open elsewhere (shared for deletion) is not moved over; ReplaceFileW
// puts the new one in its place all the same, the reader keeping the old.
bool MoveReplacing(const std::string& from, const std::string& to) {
  const std::wstring source = SystemPath(from), target = SystemPath(to);
  if (MoveFileExW(source.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  const DWORD error = GetLastError();
  // Only these two errors can mean that the target is open elsewhere; a full disk or a missing
  // path would not be helped by the second way.
  if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return false;
  if (!ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                    nullptr, nullptr))
    return false;
  // ReplaceFileW leaves the data on its way; the write-through of the move
  // is done by hand.
  HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    FlushFileBuffers(h);
    CloseHandle(h);
  }
  return true;
}

// The file about to be replaced stays as its whole name with ".bak" added,
// copied through a temporary name so that an old backup is replaced whole.
bool KeepBackupOf(const std::string& target) {
  // No target means nothing to back up, which is success. Any other error means the old file may
  // exist unseen, so the save stops.
  if (EntryAttributes(target) == INVALID_FILE_ATTRIBUTES)
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  // A save onto a backup file makes no backup of the backup.
  if (IsBackupName(target)) return true;
  const std::string temporary = std::string(DirectoryPart(target)) + TemporaryName(0x8000);
  // FALSE lets the copy overwrite a file left under this fixed temporary name.
  if (!CopyFileW(SystemPath(target).c_str(), SystemPath(temporary).c_str(), FALSE)) return false;
  if (!MoveReplacing(temporary, BackupNameOf(target))) {
    DeleteFileW(SystemPath(temporary).c_str());
    return false;
  }
  return true;
}

void NoteFailure(ByteFile* file) {
  // Only the first failure is described; the ones that follow are mostly its consequences. Call it
  // before another system call changes the last error.
  if (!file->failed) file->error = LastErrorText();
  file->failed = true;
}

void FlushOut(ByteFile* file) {
  size_t at = 0;
  // WriteFile may take fewer bytes than offered, so the rest is offered again: 4096 asked and 1000
  // written leaves 3096 from offset 1000. Zero bytes written counts as failure, or the loop would
  // not end.
  while (!file->failed && at < file->fill) {
    DWORD written = 0;
    if (!WriteFile(file->handle, file->out + at, static_cast<DWORD>(file->fill - at), &written,
                   nullptr) ||
        written == 0)
      NoteFailure(file);
    at += written;
  }
  // Emptied after a failure as well; the bytes are lost, but failed already rules out the move.
  file->fill = 0;
}

}  // namespace

void WriteByteToFile(ByteFile* file, uint8_t byte) {
  if (file->failed) return;
  file->out[file->fill++] = byte;
  // Flushing as soon as the buffer is full keeps fill below 4096 between calls, so the store above
  // stays in bounds.
  if (file->fill == sizeof file->out) FlushOut(file);
}

// Takes the handle by value, so the object is destroyed on return whatever the outcome; after a
// failure that deletes the temporary file and the old target stays.
bool FinishByteFile(ByteFileHandle handle, bool keepBackup, std::string* reason) {
  ByteFile* file = handle.get();
  FlushOut(file);
  // The data must reach the disk before the move, or a power cut could leave the target's name on
  // an incomplete file.
  if (!file->failed && !FlushFileBuffers(file->handle)) NoteFailure(file);
  // Closed before the move because it was opened without sharing, and the system would refuse to
  // rename it.
  if (!CloseHandle(file->handle)) NoteFailure(file);
  file->handle = INVALID_HANDLE_VALUE;
  // The backup comes before the move, while the target still holds the old bytes. If it fails, the
  // target is not replaced.
  if (!file->failed && keepBackup && !KeepBackupOf(file->targetPath)) NoteFailure(file);
  if (!file->failed && !MoveReplacing(file->newPath, file->targetPath)) NoteFailure(file);
  if (file->failed) {
    if (reason) *reason = file->error;
    return false;
  }
  file->finished = true;
  // A failure here is ignored: the contents are already in place.
  if (file->keptAttributes)
    SetFileAttributesW(SystemPath(file->targetPath).c_str(), file->keptAttributes);
  return true;
}

void CloseByteFile(ByteFile* file) {
  if (!file) return;
  if (!file->writing) {
    if (file->reader.handle) CloseHandle(file->reader.handle);
  } else if (!file->finished) {
    // An unfinished save is abandoned: the file is closed first, since share mode 0 also bars
    // deletion, and then removed. The target was not touched.
    if (file->handle != INVALID_HANDLE_VALUE) CloseHandle(file->handle);
    DeleteFileW(SystemPath(file->newPath).c_str());
  }
  delete file;
}

bool DeleteFileAt(const std::string& path, bool found) {
  // Directories and devices are refused here. For a link to a file it is the link that is judged
  // and deleted, not what it points to.
  if (!found || !IsRegularFileAttributes(EntryAttributes(path))) return false;
  return DeleteFileW(SystemPath(path).c_str()) != 0;
}

// ---- Stamps -----------------------------------------------------------------

bool ReadFileStamp(const DiskPath& path, FileStamp& stamp) {
  if (!IsUsablePath(path.bytes)) return false;
  // Access 0 and full sharing let a file be stamped while others use it; the backup flag is what
  // lets a directory open.
  HANDLE h = CreateFileW(SystemPath(path.bytes).c_str(), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(h, &info) && GetFileType(h) == FILE_TYPE_DISK;
  CloseHandle(h);
  if (!ok) return false;
  // 100-nanosecond ticks since 1601.
  constexpr int64_t kTicksTo1970 = 116444736000000000LL;
  // The system gives the time in two 32-bit halves. One second is 10,000,000 ticks, so a file
  // changed one second into 1970 gets 1,000,000,000 ns.
  const int64_t ticks = (static_cast<int64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                        info.ftLastWriteTime.dwLowDateTime;
  stamp.size = (static_cast<int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.modifiedNs = (ticks - kTicksTo1970) * 100;
  stamp.device = info.dwVolumeSerialNumber;
  // Volume serial number and file index together identify the file on this machine, so two paths
  // to one file give the same pair.
  stamp.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (stamp.directory) stamp.size = 0;
  return true;
}

bool MakeWritableLike(const DiskPath& file, const DiskPath& model) {
  if (!IsUsablePath(file.bytes) || !IsUsablePath(model.bytes)) return false;
  const std::wstring path = SystemPath(file.bytes);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  const DWORD modelAttributes = GetFileAttributesW(SystemPath(model.bytes).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || modelAttributes == INVALID_FILE_ATTRIBUTES)
    return false;
  // A file that is already writable succeeds without a look at the model's attributes, beyond the
  // model having to exist.
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) return true;
  if (modelAttributes & FILE_ATTRIBUTE_READONLY) return false;
  // Clears only the read-only bit and writes the others back as they were.
  return SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) != 0;
}

bool RenameFile(const DiskPath& from, const DiskPath& to) {
  // An existing target is replaced, through the same two ways as a save.
  return IsUsablePath(from.bytes) && IsUsablePath(to.bytes) && MoveReplacing(from.bytes, to.bytes);
}
