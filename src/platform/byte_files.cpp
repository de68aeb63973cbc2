// The byte files' names and whole reads, the same on every system; the
// system opens, writes and replaces the files (system_files.h).
#include "platform/byte_files.h"

#include <cstdlib>
#include <string>

#include "platform/name_rules.h"
#include "platform/system_files.h"

namespace {

// The temporary files of saves are named ".tavrel-PID-N.tmp".
constexpr std::string_view kTemporaryPrefix = ".tavrel-";
constexpr std::string_view kTemporarySuffix = ".tmp";
// A replaced file's backup: its whole name with this added.
constexpr std::string_view kBackupExtension = ".bak";

// Changes ASCII letters only, so the result does not depend on the locale.
char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Nine digits at most keep the value within 999,999,999, which fits the long that atol returns.
bool AllDigits(std::string_view text) {
  return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == text.npos;
}

}  // namespace

// Process 412 with n 3 gives ".tavrel-412-3.tmp"; SaveTemporaryOwner takes this form apart again,
// so the two must change together.
std::string SaveTemporaryName(unsigned long process, unsigned n) {
  return std::string(kTemporaryPrefix) + std::to_string(process) + "-" + std::to_string(n) +
         std::string(kTemporarySuffix);
}

std::string BackupNameOf(const std::string& path) {
  return path + std::string(kBackupExtension);
}

// Compares only the last four characters and ignores ASCII case, so "SONG.BAK" counts as well.
bool IsBackupName(std::string_view path) {
  if (path.size() < kBackupExtension.size()) return false;
  const std::string_view end = path.substr(path.size() - kBackupExtension.size());
  for (size_t i = 0; i < end.size(); ++i)
    if (LowerAscii(end[i]) != kBackupExtension[i]) return false;
  return true;
}

// Returns 412 for ".tavrel-412-3.tmp", and 0 for a name of any other form. The name must come
// without its directory, since the prefix is looked for at the very start.
unsigned long SaveTemporaryOwner(std::string_view name) {
  if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return 0;
  // Makes room for both ends certain, so the unsigned length of the middle below cannot wrap.
  if (name.size() < kTemporaryPrefix.size() + kTemporarySuffix.size()) return 0;
  if (name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix) return 0;
  const std::string_view middle = name.substr(
      kTemporaryPrefix.size(), name.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
  // Splits at the first dash; a second one, as in "412-3-1", lands in the last part and fails its
  // digit test.
  const size_t dash = middle.find('-');
  if (dash == middle.npos || !AllDigits(middle.substr(0, dash)) ||
      !AllDigits(middle.substr(dash + 1)))
    return 0;
  return static_cast<unsigned long>(std::atol(std::string(middle.substr(0, dash)).c_str()));
}

// Whatever bytes held before is lost, even when the file is missing. After TooLong it holds the
// first cap bytes, so the result must be looked at before the contents are used.
WholeRead ReadWholeFile(const DiskPath& path, size_t cap, std::vector<uint8_t>& bytes) {
  bytes.clear();
  ByteFileHandle file = OpenByteFile(path);
  if (!file) return WholeRead::Missing;
  while (!ByteFileAtEnd(file.get())) {
    // Reached only while another byte waits, so a file of exactly cap bytes still counts as Read.
    if (bytes.size() == cap) return WholeRead::TooLong;
    bytes.push_back(ReadByteFromFile(file.get()));
  }
  // The end test alone does not tell a read error from the true end, so the handle is asked once
  // the loop stops.
  return ByteFileReadFailed(file.get()) ? WholeRead::Failed : WholeRead::Read;
}

ByteFileHandle OpenByteFile(std::string_view name) {
  bool found;
  // Sets found as well as the path, so it has to run before the open that takes both.
  const std::string path = ResolveName(name, found);
  return OpenByteFileAt(path, found);
}

ByteFileHandle OpenByteFile(const DiskPath& diskPath) {
  bool found;
  const std::string path = ResolveDiskPath(diskPath, found);
  return OpenByteFileAt(path, found);
}

// Peeks without consuming, so asking repeatedly loses no byte.
bool ByteFileAtEnd(ByteFile* file) {
  return PeekByteFile(file) < 0;
}

uint8_t ReadByteFromFile(ByteFile* file) {
  const int c = PeekByteFile(file);
  // A 0 here looks the same as a zero byte in the file; ByteFileAtEnd, asked beforehand, tells
  // them apart.
  if (c < 0) return 0;
  SkipByteFile(file);
  return static_cast<uint8_t>(c);
}

ByteFileHandle CreateByteFile(std::string_view name) {
  if (NameHasStar(name)) return nullptr;
  bool found;
  const std::string path = ResolveName(name, found);
  if (!found && NameHasMark(name)) return nullptr;  // "?" stands for an entry that is not there
  return CreateByteFileAt(path, found, nullptr, true);
}

// Unlike the form that takes a typed name, this one makes no star or mark test, and it passes
// reason on for the caller.
ByteFileHandle CreateByteFile(const DiskPath& diskPath, std::string* reason) {
  bool found;
  const std::string path = ResolveDiskPath(diskPath, found);
  return CreateByteFileAt(path, found, reason, true);
}

ByteFileHandle CreateOwnByteFile(const DiskPath& diskPath) {
  bool found;
  const std::string path = ResolveDiskPath(diskPath, found);
  // Passes false where both forms of CreateByteFile pass true, and asks for no reason.
  return CreateByteFileAt(path, found, nullptr, false);
}

bool DeleteFile(std::string_view name) {
  bool found;
  const std::string path = ResolveName(name, found);
  return DeleteFileAt(path, found);
}

bool DeleteFile(const DiskPath& diskPath) {
  bool found;
  const std::string path = ResolveDiskPath(diskPath, found);
  return DeleteFileAt(path, found);
}
