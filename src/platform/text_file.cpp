// Text files: the byte reader of the byte files, the same on every system.
#include <string>
#include <utility>

#include "platform/byte_files.h"
#include "platform/file_services.h"

struct TextFile {
  ByteFileHandle bytes;
};

namespace {

// Takes over the handle; a failed open becomes nullptr, so a TextFile never holds an empty handle.
TextFile* WrapTextFile(ByteFileHandle bytes) {
  if (!bytes) return nullptr;
  return new TextFile{std::move(bytes)};
}

}  // namespace

TextFile* OpenTextFile(std::string_view name) {
  return WrapTextFile(OpenByteFile(name));
}

TextFile* OpenTextFile(const DiskPath& diskPath) {
  return WrapTextFile(OpenByteFile(diskPath));
}

unsigned char ReadTextChar(TextFile* file) {
  // At the end this gives 26, the DOS end-of-file character; a 26 stored in the file looks the
  // same, and TextFileAtEnd tells them apart.
  if (ByteFileAtEnd(file->bytes.get())) return 26;
  return ReadByteFromFile(file->bytes.get());
}

bool TextFileAtEnd(TextFile* file) {
  return ByteFileAtEnd(file->bytes.get());
}

void CloseTextFile(TextFile* file) {
  delete file;
}
