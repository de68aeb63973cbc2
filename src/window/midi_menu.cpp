#include "midi/sounding_notes.h"
#include "ui/dialogs.h"
#include "ui/popup.h"
#include "ui/zones.h"
#include "window/menus.h"
#include "window/port_popup.h"
#include "window/voice_commands.h"

namespace {

enum MidiItem : ZoneCode {
  kItemPorts = 1,
  kItemResendKeeps = 2,
  kItemAllNotesOff = 3,
};

constexpr char kNothingKept[] = "No voice kept yet !";

}  // namespace

void RunMidiMenu() {
  ResetZones();
  PullDown(kMidiMenu);
  const ZoneCode item = WaitZone(false);
  ClosePopup();
  ResetZones();
  switch (item) {
    case kItemPorts:
      RunPortPopup();
      break;
    case kItemResendKeeps:
      if (!ResendKeptVoices()) MessageBox(kNothingKept);
      break;
    case kItemAllNotesOff:
      SendAllNotesOff();
      break;
    default:
      break;
  }
  ResetZones();
}
