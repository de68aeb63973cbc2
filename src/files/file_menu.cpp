#include "files/file_menu.h"

#include <string>

#include "app/main_loop.h"
#include "app/main_screen.h"
#include "core/fatal.h"
#include "files/bank_file.h"
#include "files/file_selector.h"
#include "files/voice_file.h"
#include "platform/file_services.h"
#include "platform/host.h"
#include "platform/launch.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/zones.h"

namespace {

constexpr int16_t kMenuX = 0, kMenuY = 22;
constexpr char kFileMenuItems[] = "Open   F3$Name$Save   F2$Erase  Del$$Import$Export$$Shell$Quit$";

enum FileMenuItem : ZoneCode {
  kItemOpen = 1,
  kItemName = 2,
  kItemSave = 3,
  kItemErase = 4,
  kItemImport = 5,
  kItemExport = 6,
  kItemShell = 7,
  kItemQuit = 8,
};

// Where the shell comes from, in this order; the last resort is kFallbackShell.
constexpr const char* kShellVariables[] = {"COMSPEC=", "SHELL="};
constexpr char kFallbackShell[] = "/bin/sh";
constexpr char kNoTerminal[] = "No terminal to run a shell in !";

std::string ShellPath() {
  const int count = EnvironmentCount();
  for (const char* prefix : kShellVariables) {
    const std::string_view wanted = prefix;
    for (int i = 1; i <= count; ++i) {
      const std::string entry = EnvironmentString(i);
      if (entry.compare(0, wanted.size(), wanted) == 0) return entry.substr(wanted.size());
    }
  }
  return kFallbackShell;
}

void RestoreMainScreen() {
  StartGraphics();
  DrawMainScreen();
  DrawBanks();
  MouseShow();
}

}  // namespace

void FileMenu(bool& quitRequested) {
  ResetZones();
  quitRequested = false;
  PullDownMenu(kMenuX, kMenuY, kFileMenuItems);
  const ZoneCode item = WaitZone(false);
  ClosePopup();
  switch (item) {
    case kItemOpen:
      OpenBankFile();
      break;
    case kItemName:
      NameBank();
      break;
    case kItemSave:
      SaveBankFile();
      break;
    case kItemErase:
      EraseFile();
      break;
    case kItemImport:
      ImportVoices();
      break;
    case kItemExport:
      ExportVoice();
      break;
    case kItemShell:
      RunShell();
      break;
    case kItemQuit:
      quitRequested = true;
      break;
    default:
      break;
  }
  ResetZones();
}

void EraseFile() {
  std::string name = "*.*";
  SelectFile("Erase", name);
  if (name.empty()) return;
  if (!FileExists(name)) {
    MessageBox("Cannot delete " + name + " !");
    return;
  }
  if (ConfirmBox("Delete " + name + " ?") && !DeleteFile(name))
    MessageBox("Cannot delete " + name + " !");
}

// The shell runs in the terminal the program was started from, with the
// window closed meanwhile. Its exit status is the user's last command's, not
// an error; a shell that cannot be started is reported and the program goes on.
void RunShell() {
  if (!HasTerminal()) {
    MessageBox(kNoTerminal);
    return;
  }
  const std::string path = ShellPath();
  HostCloseWindow();
  const LaunchResult result = RunProgram(path, "");
  RestoreMainScreen();
  if (!result.started) MessageBox(FatalMessage(kFatalNoShell));
}
