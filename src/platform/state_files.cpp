#include "platform/state_files.h"

#include <vector>

#include "platform/file_services.h"

namespace {

struct XdgRule {
  const char* variable;
  const char* belowHome;
};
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
  const std::string own = EnvironmentValue(rule.variable).value_or("");
  if (IsAbsolute(own)) return own + kProgramDirectory;
  const std::string home = EnvironmentValue("HOME").value_or("");
  if (IsAbsolute(home)) return home + rule.belowHome + kProgramDirectory;
  return {};
}

StateRead ReadStateFile(const std::string& path, size_t cap, std::string& text) {
  text.clear();
  if (path.empty()) return StateRead::Missing;
  std::vector<uint8_t> bytes;
  const WholeRead read = ReadWholeFile(DiskPath{path}, cap, bytes);
  if (read == WholeRead::Missing || read == WholeRead::Failed) return StateRead::Missing;
  text.assign(bytes.begin(), bytes.end());
  return read == WholeRead::TooLong ? StateRead::TooLong : StateRead::Read;
}

bool WriteStateFile(const std::string& directory, std::string_view name, std::string_view text) {
  if (directory.empty() || !MakeDirectories(DiskPath{directory})) return false;
  ByteFileHandle file = CreateOwnByteFile(DiskPath{directory + "/" + std::string(name)});
  if (!file) return false;
  for (const char c : text) WriteByteToFile(file.get(), static_cast<uint8_t>(c));
  return FinishByteFile(std::move(file));
}
