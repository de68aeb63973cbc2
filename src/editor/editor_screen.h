#pragma once
// The voice editor: its screen and its editing loop.

void DrawEditorScreen();

// Edits the selected voice, which must be one the bank shows. Leaves the
// screen blank for the caller to draw its own again.
void RunVoiceEditor();

// The first draw: every value printed and the six graphs drawn once, from
// the edit buffer, with nothing sent to the instrument.
void DrawParametersAndGraphs();
