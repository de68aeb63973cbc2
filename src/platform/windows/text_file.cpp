// Text files on Windows: the byte reader of the byte files.
#include <string>

#include "platform/file_services.h"
#include "platform/windows/windows_api.h"
#include "platform/windows/windows_files.h"

// Reads text a byte at a time through a FileReader, whose handle the TextFile owns until
// CloseTextFile. Both OpenTextFile overloads resolve their name, then share one opener, which
// returns null when nothing was found or the file can't be opened.
struct TextFile {
  FileReader reader;
};

namespace {

TextFile* OpenTextFileAt(const std::string& path, bool found) {
  if (!found) return nullptr;
  void* handle = OpenRegularFile(path);
  if (!handle) return nullptr;
  auto* file = new TextFile;
  file->reader.handle = handle;
  return file;
}

}  // namespace

TextFile* OpenTextFile(std::string_view name) {
  bool found;
  const std::string path = ResolveName(name, found);
  return OpenTextFileAt(path, found);
}

TextFile* OpenTextFile(const DiskPath& diskPath) {
  bool found;
  const std::string path = ResolveDiskPath(diskPath, found);
  return OpenTextFileAt(path, found);
}

// At the end this returns 26 and skips nothing; a stored byte 26 reads the same, and TextFileAtEnd
// tells them apart.
unsigned char ReadTextChar(TextFile* file) {
  const int c = PeekReader(file->reader);
  if (c < 0) return 26;
  SkipReader(file->reader);
  return static_cast<unsigned char>(c);
}

bool TextFileAtEnd(TextFile* file) {
  return PeekReader(file->reader) < 0;
}

void CloseTextFile(TextFile* file) {
  if (!file) return;
  CloseHandle(file->reader.handle);
  delete file;
}
