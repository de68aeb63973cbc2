// The example banks on Windows: banks\ beside the program, as the installer
// and the zip lay them out, else the source tree's for a program run from
// its build directory.
#include "platform/example_banks.h"

#include <string>

#include "platform/windows/windows_api.h"
#include "platform/windows/windows_files.h"

const char kInstalledBanks[] = "/banks";

// The whole path, "/" between its parts, case as the system has it.
std::string CanonicalPath(const std::string& path) {
  if (path.empty() || EntryAttributes(path) == INVALID_FILE_ATTRIBUTES) return "";
  std::wstring wide(32768, L'\0');
  const DWORD n = GetFullPathNameW(SystemPath(path).c_str(), static_cast<DWORD>(wide.size()),
                                   wide.data(), nullptr);
  if (n == 0 || n >= wide.size()) return "";
  wide.resize(n);
  std::string full = PathFromSystem(wide);
  while (full.size() > RootLength(full) && IsSeparator(full.back())) full.pop_back();
  return full;
}

bool IsDirectoryPath(const std::string& path) {
  const DWORD attributes = EntryAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsSamePath(const std::string& a, const std::string& b) {
  return _stricmp(a.c_str(), b.c_str()) == 0;
}

DiskPath ExampleDirectory() {
  std::wstring wide(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
  if (n == 0 || n >= wide.size()) return {};
  wide.resize(n);
  const std::string path = PathFromSystem(wide);
  return FindExampleDirectory({path.substr(0, path.rfind('/'))});
}
