#pragma once
// The options kept between runs: read from the options file at start-up,
// written by "Save options", and the start-up directory.
#include <string>
#include <vector>

#include "state/options_file.h"

// "options" in the configuration directory (platform/state_files.h: XDG_CONFIG_HOME,
// else ~/.config); empty when neither gives an absolute path.
std::string OptionsFilePath();

// Reads the options file, if there is one, and applies what it holds (keep
// backup, thru, start-up directory, audition, phrase). A skipped line is
// told on standard error, one line each. Gives back what it read, for the
// start-up to open the MIDI ports it names.
SavedOptions LoadOptionsFile();

// Writes the options in use, replacing the file atomically (a link there is
// replaced, not written through). False when it could not be written.
bool SaveOptionsFile();

// At the end: the window's place, size and full screen written into the
// options file when they changed, the file's other lines as they were.
void KeepWindowPlace();

// After the editor: the MIDI learn's bindings written into the options file
// when they changed, the file's other lines as they were.
void KeepControllerMappings();

// The main screen's selected voice drawn inverted (the row under the pointer
// then shows a ring), not framed as by default.
void SetInvertedSelection(bool on);
bool InvertedSelectionOn();

// The current directory becomes the start-up directory, and is kept in the
// options file at once.
bool RememberStartupDir();
const std::string& StartupDir();

// The recorded phrase the options file keeps; the recorder records into it
// and plays it.
std::vector<PhraseEvent>& PhraseInUse();

// Nothing read; every option at its default.
void ResetSettings();
