/*
 * Fills the Midi menu's table with rows that call straight into the port popup, the kept voices
 * and the note-off code; a resend that finds no voice kept answers with a message.
 */
#include <iterator>

#include "midi/sounding_notes.h"
#include "ui/dialogs.h"
#include "ui/popup.h"
#include "ui/zones.h"
#include "window/main_screen.h"
#include "window/menus.h"
#include "window/port_popup.h"
#include "window/voice_commands.h"

namespace {

constexpr char kNothingKept[] = "No voice kept yet !";

void ResendKeeps() {
  if (!ResendKeptVoices()) MessageBox(kNothingKept);
}

constexpr MenuRow kMidiRows[] = {
    {"Ports...", RunPortPopup},
    {"Resend keeps", ResendKeeps},
    {"All notes off", SendAllNotesOff},
};

}  // namespace

constinit const Menu kMidiMenu = {kZoneMidi, 103, kMidiRows, std::size(kMidiRows)};
