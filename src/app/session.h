#pragma once
// The session file: the librarian's state written after every change, so
// that unsaved work survives a crash, a kill or a power cut and is offered
// back at the next start. It lives in $XDG_STATE_HOME/tavrel/session
// (~/.local/state/tavrel/session when XDG_STATE_HOME is unset or not an
// absolute path); its text is described in core/session_text.h.
#include <string>

// Where the session file is, as it is named on disk; empty when neither
// XDG_STATE_HOME nor HOME says.
std::string SessionFilePath();

// Writes the session if anything it holds changed since it was last written.
// Cheap when nothing changed. A file that cannot be written is told once on
// standard error, and tried again after each change.
void SaveSessionIfChanged();

// At start, with the main screen drawn: when the file holds unsaved banks,
// asks "Restore last session ?"; OK puts everything back, Cancel throws the
// file away. A damaged file is ignored with a line on standard error.
// Afterwards the library is the history's start.
void OfferSessionRestore();

// A quit on purpose: nothing is left to restore.
void DiscardSession();
