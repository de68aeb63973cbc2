#pragma once
// File services: byte files, text files, directories, drives, environment.
#include <string_view>

// A file read as text: bytes come back unchanged; at the physical end a read
// gives 26 and does not move, and the end test is true at the end or before
// a byte 26.
struct TextFile;
TextFile* OpenTextFile(std::string_view name);  // nullptr when it cannot be opened
unsigned char ReadTextChar(TextFile* file);
bool TextFileAtEnd(TextFile* file);
void CloseTextFile(TextFile* file);
