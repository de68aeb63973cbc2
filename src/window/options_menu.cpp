#include "files/file_commands.h"
#include "midi/split_thru.h"
#include "platform/surface.h"
#include "state/audition.h"
#include "state/settings.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/zones.h"
#include "window/menus.h"
#include "window/recorder.h"

namespace {

enum OptionsItem : ZoneCode {
  kItemRecorder = 1,
  kItemKeepBackup = 2,
  kItemMidiThru = 3,
  kItemStartupDir = 4,
  kItemSaveOptions = 5,
};

constexpr char kCheckMark[] = "\xFB";  // code page 437's check mark

// The switches of the menu, by row, and whether each is on.
struct SwitchRow {
  int row;
  bool (*on)();
};
constexpr SwitchRow kSwitches[] = {{2, KeepBackupOn}, {3, ThruEnabled}};

constexpr char kSaveFailed[] = "Cannot save the options !";
constexpr char kStartupKept[] = "Starts here from now on.";

void DrawSwitchMarks() {
  MouseHide();
  for (const SwitchRow& s : kSwitches)
    if (s.on()) OutTextXY(MenuRowMarkX(kOptionsMenu), MenuRowTextY(s.row), kCheckMark);
  MouseShow();
}

}  // namespace

void RunOptionsMenu() {
  ResetZones();
  PullDown(kOptionsMenu);
  DrawSwitchMarks();
  const ZoneCode item = WaitZone(false);
  ClosePopup();
  ResetZones();
  switch (item) {
    case kItemRecorder:
      RunRecorderDialog();
      break;
    case kItemKeepBackup:
      SetKeepBackup(!KeepBackupOn());
      break;
    case kItemMidiThru:
      SetThruEnabled(!ThruEnabled());
      break;
    case kItemStartupDir:
      MessageBox(RememberStartupDir() ? kStartupKept : kSaveFailed);
      break;
    case kItemSaveOptions:
      if (!SaveOptionsFile()) MessageBox(kSaveFailed);
      break;
    default:
      break;
  }
  ResetZones();
}
