#pragma once
// The voice editor: its screen and its editing loop.

void DrawEditorScreen();

#include "ui/zones.h"

// What closeRequest gives the editor's wait when the window's close button
// was pressed; kNoZone otherwise.
constexpr ZoneCode kEditorCloseRequest = 250;

enum class EditorEnd : uint8_t {
  Done,    // the voice was stored in its slot
  Cancel,  // the slot is as it was
  Quit,    // the window's close button, and the changes may be lost
};

// Edits the selected voice, which must be one the bank shows. Leaves the
// screen blank for the caller to draw its own again. A close request asks
// "Quit and lose changes ?" while the voice or its name was changed or a
// bank is unsaved, and ends the editor with Quit when it is answered OK (at
// once when there is nothing to lose); Cancel goes on editing.
EditorEnd RunVoiceEditor(ZoneCode (*closeRequest)());

// The first draw: every value printed and the six graphs drawn once, from
// the edit buffer, with nothing sent to the instrument.
void DrawParametersAndGraphs();
