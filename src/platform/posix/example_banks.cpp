/*
 * Finds the directory of example banks from where the running program lies: the installed place
 * relative to it comes first, and the source tree's banks count only when the program runs from
 * its build directory.
 */
#include "platform/example_banks.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

// The build names both when it compiles this file.
#ifndef TAVREL_BUILD_DIR
#define TAVREL_BUILD_DIR ""
#endif
#ifndef TAVREL_SOURCE_BANKS
#define TAVREL_SOURCE_BANKS ""
#endif

namespace {

constexpr char kInstalledBanks[] = "/../share/tavrel/banks";
constexpr char kProgramLink[] = "/proc/self/exe";

// The absolute path without links, "." or ".."; empty when it does not exist.
std::string Canonical(const std::string& path) {
  if (path.empty()) return "";
  std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), free);
  return resolved ? std::string(resolved.get()) : "";
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

DiskPath FindExampleDirectory(const DiskPath& programDirectory) {
  const std::string installed = programDirectory.bytes + kInstalledBanks;
  if (IsDirectory(installed)) return {Canonical(installed)};
  const std::string here = Canonical(programDirectory.bytes);
  // Two directories that cannot be resolved would both give "" and compare equal, hence the test
  // of here first.
  if (!here.empty() && here == Canonical(TAVREL_BUILD_DIR) && IsDirectory(TAVREL_SOURCE_BANKS))
    return {Canonical(TAVREL_SOURCE_BANKS)};
  return {};
}

DiskPath ExampleDirectory() {
  char program[PATH_MAX];
  // readlink adds no terminating zero, so the returned length marks the end.
  const ssize_t length = readlink(kProgramLink, program, sizeof program - 1);
  if (length <= 0) return {};
  const std::string path(program, static_cast<size_t>(length));
  // /opt/bin/tavrel gives /opt/bin, whose first candidate is /opt/bin/../share/tavrel/banks.
  return FindExampleDirectory({path.substr(0, path.rfind('/'))});
}
