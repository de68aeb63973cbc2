/*
 * Lists the Midi menu's rows with the function each one runs, and ties them to the Midi zone;
 * resending with no voice kept brings a message.
 */
#include <iterator>

#include "app/main_screen.h"
#include "app/menus.h"
#include "app/port_popup.h"
#include "app/voice_commands.h"
#include "midi/sounding_notes.h"
#include "ui/dialogs.h"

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
