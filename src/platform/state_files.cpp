/*
 * Moves small texts between memory and disk through the byte file services, turning their outcomes
 * into the few a caller acts on.
 */
#include "platform/state_files.h"

#include <vector>

#include "platform/file_services.h"

// StateDirectory, the one rule for where they live, is the system's (state_directory.cpp).

StateRead ReadStateFile(const std::string& path, size_t cap, std::string& text) {
  text.clear();
  if (path.empty()) return StateRead::Missing;
  std::vector<uint8_t> bytes;
  const WholeRead read = ReadWholeFile(DiskPath{path}, cap, bytes);
  // A failed read counts as no file, and text stays empty from the clear above.
  if (read == WholeRead::Missing || read == WholeRead::Failed) return StateRead::Missing;
  text.assign(bytes.begin(), bytes.end());
  return read == WholeRead::TooLong ? StateRead::TooLong : StateRead::Read;
}

bool WriteStateFile(const std::string& directory, std::string_view name, std::string_view text) {
  if (directory.empty() || !MakeDirectories(DiskPath{directory})) return false;
  ByteFileHandle file = CreateOwnByteFile(DiskPath{directory + "/" + std::string(name)});
  if (!file) return false;
  // No byte is checked here; FinishByteFile gives the result for the whole file.
  for (const char c : text) WriteByteToFile(file.get(), static_cast<uint8_t>(c));
  return FinishByteFile(std::move(file));
}
