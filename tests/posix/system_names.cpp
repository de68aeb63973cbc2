// Names on POSIX are their bytes.
#include "driver/temp_dir.h"

std::filesystem::path SystemName(const std::string& name) {
  return name;
}

std::string NameOfPath(const std::filesystem::path& path) {
  return path.string();
}
