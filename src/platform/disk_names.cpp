// The names' rules that need no system call, and the resolving of names
// through the system's own lookup.
#include "platform/disk_names.h"

#include <cstdint>

#include "platform/cp437.h"
#include "platform/name_rules.h"
#include "platform/system_files.h"

namespace {

char LowerLetter(char c) {
  return static_cast<char>(LowerCp437(static_cast<uint8_t>(c)));
}

constexpr char kMissingCharacter = '?';

}  // namespace

std::string ShowDiskName(std::string_view diskName) {
  return Utf8ToCp437Marked(diskName, kMissingCharacter);
}

// Folding maps one byte to one byte, so different lengths can never be equal. Both names must be
// code page 437 text; in UTF-8 the bytes of one character would be folded as separate letters.
bool EqualNamesIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerLetter(a[i]) != LowerLetter(b[i])) return false;
  return true;
}

// Two folded names are equal exactly when EqualNamesIgnoringCase holds for the originals, so the
// result can serve as a sort key.
std::string FoldNameCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = LowerLetter(c);
  return folded;
}

bool NameHasStar(std::string_view name) {
  return name.find('*') != std::string_view::npos;
}

bool NameHasMark(std::string_view name) {
  return name.find('?') != std::string_view::npos;
}

// Converts only: no entry is looked up, and "?" or "*" stays an ordinary character.
DiskPath ConvertNameToDisk(std::string_view text) {
  return {Cp437ToUtf8(text)};
}

std::string ConvertNameToText(const DiskPath& path) {
  return ShowDiskName(path.bytes);
}

std::string ResolveName(std::string_view text, bool& found) {
  return ResolveNameFrom("", text, found);
}

DiskPath ResolveNameIn(const DiskPath& directory, std::string_view name) {
  if (NameHasStar(name) || !IsUsablePath(name)) return {};
  bool found;
  std::string path = ResolveNameFrom(directory.bytes, name, found);
  // With no entry found, the "?" may stand for a character that was lost, so no path is offered
  // for creation. A missing "a?b" gives an empty path, a missing "ab" the path to create.
  if (!found && NameHasMark(name)) return {};
  return {std::move(path)};
}

DiskPath JoinDiskPath(const DiskPath& directory, const DiskPath& name) {
  // Joining an empty directory with "/" would turn the relative "x" into "/x" at the root;
  // returning early also keeps back() off an empty string.
  if (IsAbsoluteDiskPath(name) || directory.bytes.empty()) return name;
  // Keeps "/" and "etc" from becoming "//etc".
  if (IsSeparator(directory.bytes.back())) return {directory.bytes + name.bytes};
  return {directory.bytes + "/" + name.bytes};
}
