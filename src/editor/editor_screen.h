#pragma once
// The voice editor: its screen and its editing loop.

void DrawEditorScreen();
void RunVoiceEditor();

// The first draw: every value printed and the six graphs drawn once, from
// the edit buffer, with nothing sent to the instrument.
void DrawParametersAndGraphs();
