#pragma once
// The voice editor: its screen and its editing loop.

void DrawEditorScreen();
void RunVoiceEditor();
