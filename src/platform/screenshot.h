#pragma once
// The screen as a PNG file (an indexed image with the 16-colour palette).
#include <string>

// Writes the surface to path. A regular file appears whole or not at all and
// keeps its permissions; a link is followed (the file it names is replaced,
// the link stays). A pipe or a device is written directly, never replaced,
// and a pipe nobody reads is an error; anything else is refused. False, with
// the reason in error, when it cannot be written.
bool WriteSurfacePng(const char* path, std::string* error = nullptr);
