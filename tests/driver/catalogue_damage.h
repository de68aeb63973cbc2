#pragma once
// Damage that a library's load does not meet but a scan's writing does: the
// pages of the catalogue's index by fingerprint overwritten.
#include <algorithm>
#include <cstdio>
#include <string>

#include "driver/temp_dir.h"

enum class Damage { Done, NoShell, PagePastTheEnd };

// NoShell when no sqlite3 shell can tell where the index's pages are.
inline Damage DamageFingerprintIndex(const std::string& db) {
  FILE* shell =
      popen(("sqlite3 '" + db +
             "' \"SELECT rootpage FROM sqlite_master WHERE name = 'voices_by_fingerprint'\""
             " 2>/dev/null")
                .c_str(),
            "r");
  if (!shell) return Damage::NoShell;
  int root = 0;
  const bool read = std::fscanf(shell, "%d", &root) == 1;
  pclose(shell);
  if (!read || root < 1) return Damage::NoShell;
  Bytes bytes = ReadFileBytes(db);
  if (bytes.size() < static_cast<size_t>(root) * 4096) return Damage::PagePastTheEnd;
  std::fill(bytes.begin() + (root - 1) * 4096, bytes.begin() + root * 4096, 0xA5);
  WriteFileBytes(db, bytes);
  return Damage::Done;
}
