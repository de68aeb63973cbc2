#pragma once
// The text console, used once graphics is closed.
#include <string_view>

void ConsoleClear();  // clears the terminal only when output is a terminal
void ConsoleWrite(std::string_view text);
void ConsoleEndLine();

// One line on standard error, for what the user should know but the screen
// has no place for.
void ConsoleWarn(std::string_view line);

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file the program opens later (the display connection) takes the place
// of a standard stream. Called first thing, before anything opens a file.
void OpenMissingStandardStreams();
