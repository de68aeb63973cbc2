// Where the state files live on POSIX: the XDG base directories.
#include "platform/environment.h"
#include "platform/state_files.h"

namespace {

struct XdgRule {
  const char* variable;
  const char* belowHome;
};
// Indexed by the numeric value of XdgBase, so the rows must keep the order of its enumerators.
constexpr XdgRule kXdgRules[] = {
    {"XDG_CONFIG_HOME", "/.config"},      // XdgBase::Config
    {"XDG_STATE_HOME", "/.local/state"},  // XdgBase::State
    {"XDG_DATA_HOME", "/.local/share"},   // XdgBase::Data
};
constexpr char kProgramDirectory[] = "/tavrel";

bool IsAbsolute(const std::string& path) {
  return !path.empty() && path[0] == '/';
}

}  // namespace

std::string StateDirectory(XdgBase base) {
  const XdgRule& rule = kXdgRules[static_cast<int>(base)];
  // Unset, empty and relative values all fall through to HOME: XDG_STATE_HOME=state with
  // HOME=/home/u gives /home/u/.local/state/tavrel.
  const std::string own = EnvironmentValue(rule.variable).value_or("");
  if (IsAbsolute(own)) return own + kProgramDirectory;
  const std::string home = EnvironmentValue("HOME").value_or("");
  if (IsAbsolute(home)) return home + rule.belowHome + kProgramDirectory;
  // Empty when neither variable holds an absolute path.
  return {};
}
