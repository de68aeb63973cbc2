#pragma once
// The options kept between runs: read from the options file at start-up,
// written by "Save options", and the start-up directory.
#include <string>

#include "app/options_file.h"

// $XDG_CONFIG_HOME/tavrel/options, else ~/.config/tavrel/options; empty when
// neither variable is set.
std::string OptionsFilePath();

// Reads the options file, if there is one, and applies what it holds (keep
// backup, thru, start-up directory, audition, phrase). A skipped line is
// told on standard error, one line each. Gives back what it read, for the
// start-up to open the MIDI ports it names.
SavedOptions LoadOptionsFile();

// Writes the options in use, replacing the file atomically. False when it
// could not be written.
bool SaveOptionsFile();

// The current directory becomes the start-up directory, and is kept in the
// options file at once.
bool RememberStartupDir();
const std::string& StartupDir();

// Nothing read; every option at its default.
void ResetSettings();
