// Where the example banks are, by the system's paths: the installed tree
// first, else the source tree's for a program run from its build directory.
#include "platform/example_banks.h"

#include <string>

#include "platform/system_files.h"

// The build names both when it compiles this file.
#ifndef TAVREL_BUILD_DIR
#define TAVREL_BUILD_DIR ""
#endif
#ifndef TAVREL_SOURCE_BANKS
#define TAVREL_SOURCE_BANKS ""
#endif

DiskPath FindExampleDirectory(const DiskPath& programDirectory) {
  const std::string installed = programDirectory.bytes + kInstalledBanks;
  if (IsDirectoryPath(installed)) return {CanonicalPath(installed)};
  const std::string here = CanonicalPath(programDirectory.bytes);
  if (!here.empty() && IsSamePath(here, CanonicalPath(TAVREL_BUILD_DIR)) &&
      IsDirectoryPath(TAVREL_SOURCE_BANKS))
    return {CanonicalPath(TAVREL_SOURCE_BANKS)};
  return {};
}
