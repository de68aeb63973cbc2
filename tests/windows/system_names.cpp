// Names on Windows: the program's UTF-8, the system's UTF-16 (a narrow
// std::filesystem name would go through the ANSI code page instead).
#include "driver/temp_dir.h"

std::filesystem::path SystemName(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string NameOfPath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}
