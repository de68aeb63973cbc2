#pragma once
// The session file: the librarian's state written after every change, so
// that unsaved work survives a crash, a kill or a power cut and is offered
// back at the next start. It lives in $XDG_STATE_HOME/tavrel/session
// (~/.local/state/tavrel/session when XDG_STATE_HOME is unset or not an
// absolute path); its text is described in core/session_text.h. Each running
// program keeps a file of its own there (a second one beside the first
// writes session-2, ...), locked while it runs, so no program offers or
// deletes the session of one that is still running.
#include <string>

// Where this program's session file is, as it is named on disk (before the
// start took one, the first one's); empty when neither XDG_STATE_HOME nor
// HOME is an absolute path.
std::string SessionFilePath();

// Writes the session if anything it holds changed since it was last written.
// Cheap when nothing changed. A file that cannot be written is told once on
// standard error, and tried again after each change.
void SaveSessionIfChanged();

// At start, with the main screen drawn: for each session file left by a
// program that is no longer running and holding unsaved banks, in turn, asks
// "Restore last session ?"; OK puts everything back (the files after it are
// offered at the next start), Cancel throws that file away and goes on. A
// close of the window at the question keeps them all for the next start. A
// damaged file is ignored with a line on standard error. Afterwards the
// banks are the history's start. True when a session was put back: the
// caller draws the banks and the KEEP boxes again.
bool OfferSessionRestore();

// A quit on purpose: nothing of this program's is left to restore.
void DiscardSession();

// No session file taken (its lock given up), as at the start of a run.
void ResetSession();
