// The example banks on POSIX: the installed tree beside the program's
// directory, paths made canonical by the system.
#include "platform/example_banks.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/system_files.h"

// The ".." steps out of the directory this is appended to.
const char kInstalledBanks[] = "/../share/tavrel/banks";

namespace {

constexpr char kProgramLink[] = "/proc/self/exe";

}  // namespace

std::string CanonicalPath(const std::string& path) {
  if (path.empty()) return "";
  // realpath allocates its result with malloc, so free must release it. It fails for a path that
  // does not exist, which gives "".
  std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), free);
  return resolved ? std::string(resolved.get()) : "";
}

bool IsDirectoryPath(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsSamePath(const std::string& a, const std::string& b) {
  // Compares bytes only, so both paths should be canonical: "/a/../b" and "/b" differ here.
  return a == b;
}

DiskPath ExampleDirectory() {
  char program[PATH_MAX];
  // readlink writes no terminating zero, so the returned length bounds the string.
  const ssize_t length = readlink(kProgramLink, program, sizeof program - 1);
  if (length <= 0) return {};
  const std::string path(program, static_cast<size_t>(length));
  return FindExampleDirectory({path.substr(0, path.rfind('/'))});
}
