#pragma once
// What each system gives the portable WAV writer (wav_file.cpp): the file
// on disk under the library's virtual file, and the library's own open.
#include <sndfile.h>

#include <string>

struct WavDisk;  // the system's open file

// Creates (or truncates) a regular file; null with why in reason.
WavDisk* CreateWavDisk(const char* path, std::string* reason);
// Reads up to count bytes at offset at: how many were read, 0 on failure.
sf_count_t ReadWavDisk(WavDisk& disk, void* to, sf_count_t count, sf_count_t at);
// Writes some of count bytes at offset at, again after interruptions: how
// many, or 0 with why in error.
sf_count_t WriteWavDisk(WavDisk& disk, const void* from, sf_count_t count, sf_count_t at,
                        std::string& error);
bool TruncateWavDisk(WavDisk& disk, sf_count_t length);
void CloseWavDisk(WavDisk* disk);
// Closes the file and removes it from path.
void DiscardWavDisk(WavDisk* disk, const char* path);
// The library's file for reading, opened by name as the system takes it.
SNDFILE* OpenWavForReading(const char* path, SF_INFO* info);
