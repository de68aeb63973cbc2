#pragma once
// The system's sound library under SDL, each system's in its backend/ folder.

// Keeps the library's own lines off standard error (ALSA prints some when
// it finds no card; the one line the program writes says it already).
void QuietSoundLibrary();
