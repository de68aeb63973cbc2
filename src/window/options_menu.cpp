/*
 * Gives the Options menu its rows, a mix of switches and commands. The menu asks a switch's getter
 * for its check mark when it opens, so a toggle just flips the setting and has no mark to redraw.
 * The commands open a dialog or act at once.
 */
#include <iterator>

#include "files/file_commands.h"
#include "midi/sounding_notes.h"
#include "midi/split_thru.h"
#include "platform/surface.h"
#include "state/audition.h"
#include "state/settings.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/zones.h"
#include "window/main_screen.h"
#include "window/menus.h"
#include "window/recorder.h"

namespace {

constexpr char kSaveFailed[] = "Cannot save the options !";
constexpr char kStartupKept[] = "Starts here from now on.";

void ToggleKeepBackup() {
  SetKeepBackup(!KeepBackupOn());
}

// Keys held while the thru goes off would sound on: their notes end.
void ToggleMidiThru() {
  const bool on = !ThruEnabled();
  SetThruEnabled(on);
  if (!on) SendSoundingNoteOffs();
}

// The selection drawn the new way at once.
void ToggleInvertedSelection() {
  SetInvertedSelection(!InvertedSelectionOn());
  DrawBanks();
}

void KeepStartupDir() {
  MessageBox(RememberStartupDir() ? kStartupKept : kSaveFailed);
}

void SaveOptions() {
  // Success is silent here, while the startup directory's row reports both ways.
  if (!SaveOptionsFile()) MessageBox(kSaveFailed);
}

// The empty {} fills the key's place so that the getter lands in the switch member.
constexpr MenuRow kOptionsRows[] = {
    {"Recorder...", RunRecorderDialog},
    {"Keep backup", ToggleKeepBackup, {}, KeepBackupOn},
    {"Midi thru", ToggleMidiThru, {}, ThruEnabled},
    {"Startup dir", KeepStartupDir},
    {nullptr},
    {"Save options", SaveOptions},
    {nullptr},
    {"Inverted selection", ToggleInvertedSelection, {}, InvertedSelectionOn},
};

}  // namespace

constinit const Menu kOptionsMenu = {kZoneOptions, 207, kOptionsRows, std::size(kOptionsRows)};
