#include "platform/byte_files.h"

// Whole files through the byte-file calls, the same on every system.
WholeRead ReadWholeFile(const DiskPath& path, size_t cap, std::vector<uint8_t>& bytes) {
  bytes.clear();
  ByteFileHandle file = OpenByteFile(path);
  if (!file) return WholeRead::Missing;
  while (!ByteFileAtEnd(file.get())) {
    if (bytes.size() == cap) return WholeRead::TooLong;
    bytes.push_back(ReadByteFromFile(file.get()));
  }
  return ByteFileReadFailed(file.get()) ? WholeRead::Failed : WholeRead::Read;
}
