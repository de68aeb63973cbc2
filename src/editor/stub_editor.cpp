// Placeholder until the voice editor lands.
#include "editor/editor_screen.h"

void DrawEditorScreen() {}
void RunVoiceEditor() {}
