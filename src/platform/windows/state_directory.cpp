// Where the state files live on Windows: the options in the roaming
// profile, %APPDATA%\Tavrel; the session and the library on this machine,
// %LOCALAPPDATA%\Tavrel. An XDG variable set to a whole path still wins,
// as on other systems, so a test or a portable set-up can move them.
#include "platform/disk_names.h"
#include "platform/environment.h"
#include "platform/state_files.h"

namespace {

struct StateRule {
  const char* xdgVariable;
  const char* profileVariable;
};
constexpr StateRule kStateRules[] = {
    {"XDG_CONFIG_HOME", "APPDATA"},      // XdgBase::Config
    {"XDG_STATE_HOME", "LOCALAPPDATA"},  // XdgBase::State
    {"XDG_DATA_HOME", "LOCALAPPDATA"},   // XdgBase::Data
};
constexpr char kXdgProgramDirectory[] = "/tavrel";
constexpr char kProfileProgramDirectory[] = "/Tavrel";

bool IsAbsolute(const std::string& path) {
  return IsAbsoluteDiskPath(DiskPath{path});
}

std::string WithForwardSlashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace

std::string StateDirectory(XdgBase base) {
  const StateRule& rule = kStateRules[static_cast<int>(base)];
  const std::string own = WithForwardSlashes(EnvironmentValue(rule.xdgVariable).value_or(""));
  if (IsAbsolute(own)) return own + kXdgProgramDirectory;
  const std::string profile =
      WithForwardSlashes(EnvironmentValue(rule.profileVariable).value_or(""));
  if (IsAbsolute(profile)) return profile + kProfileProgramDirectory;
  return {};
}
