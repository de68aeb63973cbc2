#pragma once
// The Library screen: the voice library's questions in the program's own
// 640x480 style. A search line, the results in a scrolling list (name, slot,
// file; groups apart), a click on a result plays it as a click on the main
// screen does, TAKE appends it to the current bank, OPEN opens its file as
// the current bank, RESCAN scans the folders again (on a thread of its own,
// its progress on the screen). While the catalogue has files it could not
// read, the status line counts them and a click on it lists them (path and
// why) in the same list; a click there again, BACK or Esc shows the
// question's rows again. Esc or BACK returns.
#include <cstdint>

enum class LibraryQuery : uint8_t { Find, Duplicates, SameNames, Near, Like, Folders, Rescan };

// Runs the screen on the question until the user returns; the main screen
// is then drawn again as it was (the banks show what TAKE and OPEN did).
void RunLibraryScreen(LibraryQuery query);

// Closes the library (a scan running is stopped after its batch).
void ResetLibraryScreen();
