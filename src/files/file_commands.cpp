#include "files/file_commands.h"

#include <string>

#include "files/file_selector.h"
#include "platform/file_services.h"
#include "platform/host.h"
#include "platform/launch.h"
#include "ui/dialogs.h"

namespace {

// Where the shell comes from, in this order; the last resort is kFallbackShell.
constexpr const char* kShellVariables[] = {"COMSPEC", "SHELL"};
constexpr char kFallbackShell[] = "/bin/sh";
constexpr char kNoTerminal[] = "No terminal to run a shell in !";
// A shell that cannot be started is told in the form of error 2, naming the
// shell tried; a name longer than a message's line (short of the frame)
// shows its end.
constexpr char kShellNotFound[] = "Error 2 - Cannot find ";
constexpr size_t kShellNameShown = 31;

bool gKeepBackup = false;

std::string ShellPath() {
  for (const char* variable : kShellVariables)
    if (const auto shell = EnvironmentValue(variable)) return *shell;
  return kFallbackShell;
}

std::string ShellNotFound(const std::string& path) {
  std::string shown = ConvertNameToText(DiskPath{path});
  if (shown.size() > kShellNameShown)
    shown = "~" + shown.substr(shown.size() - (kShellNameShown - 1));
  return kShellNotFound + shown;
}

}  // namespace

void SetKeepBackup(bool on) {
  gKeepBackup = on;
}

std::string FileErrorText(std::string_view failed, std::string_view name, std::string_view reason) {
  std::string text = std::string(failed) + " " + std::string(name);
  if (!reason.empty()) text += ": " + std::string(reason);
  return text + " !";
}

bool KeepBackupOn() {
  return gKeepBackup;
}

void EraseFile() {
  const ChosenName chosen = SelectFile("Erase", "*.*");
  const std::string& name = chosen.text;
  if (name.empty()) return;
  if (!FileExists(chosen.path)) {
    MessageBox("Cannot delete " + name + " !");
    return;
  }
  if (ConfirmBox("Delete " + name + " ?") && !DeleteFile(chosen.path))
    MessageBox("Cannot delete " + name + " !");
}

// The shell runs in the terminal the program was started from, with the
// window closed meanwhile. Its exit status is the user's last command's, not
// an error; a shell that cannot be started is reported and the program goes on.
FileOutcome RunShell() {
  if (!HasTerminal()) {
    MessageBox(kNoTerminal);
    return {};
  }
  const std::string path = ShellPath();
  HostCloseWindow();
  const LaunchResult result = RunProgram(path, "");
  return {Redraw::Window, result.started ? "" : ShellNotFound(path)};
}
