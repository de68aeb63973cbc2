#pragma once
// The screen as a PNG file (an indexed image with the 16-colour palette).
#include <string>

// Writes the surface to path; the file appears whole or not at all.
// False, with the reason in error, when it cannot be written.
bool WriteSurfacePng(const char* path, std::string* error = nullptr);
