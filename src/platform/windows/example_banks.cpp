// The example banks on Windows: banks\ beside the program, as the installer
// and the zip lay them out, else the source tree's for a program run from
// its build directory.
#include "platform/example_banks.h"

#include <string>

#include "platform/windows/windows_api.h"
#include "platform/windows/windows_files.h"

#ifndef TAVREL_BUILD_DIR
#define TAVREL_BUILD_DIR ""
#endif
#ifndef TAVREL_SOURCE_BANKS
#define TAVREL_SOURCE_BANKS ""
#endif

namespace {

constexpr char kInstalledBanks[] = "/banks";

// The whole path, "/" between its parts, case as the system has it.
std::string Canonical(const std::string& path) {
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

bool IsDirectory(const std::string& path) {
  const DWORD attributes = EntryAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

DiskPath FindExampleDirectory(const DiskPath& programDirectory) {
  const std::string installed = programDirectory.bytes + kInstalledBanks;
  if (IsDirectory(installed)) return {Canonical(installed)};
  const std::string here = Canonical(programDirectory.bytes);
  if (!here.empty() && _stricmp(here.c_str(), Canonical(TAVREL_BUILD_DIR).c_str()) == 0 &&
      IsDirectory(TAVREL_SOURCE_BANKS))
    return {Canonical(TAVREL_SOURCE_BANKS)};
  return {};
}

DiskPath ExampleDirectory() {
  std::wstring wide(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
  if (n == 0 || n >= wide.size()) return {};
  wide.resize(n);
  const std::string path = PathFromSystem(wide);
  return FindExampleDirectory({path.substr(0, path.rfind('/'))});
}
