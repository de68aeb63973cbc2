#pragma once
// Waiting on the Library screen's scans from a test: a scan's end alone may
// be the first of two (a folder added while one runs is scanned next, and
// the job is not running between them), so a test waits for what it needs,
// a voice in the catalogue, with no scan running.
#include <algorithm>
#include <chrono>
#include <thread>

#include "driver/session.h"
#include "library/catalogue.h"
#include "library/library.h"
#include "library/scan_job.h"

inline bool CatalogueHoldsVoiceNamed(const char* name) {
  Library library;
  return OpenLibrary(CataloguePath(), library) &&
         std::any_of(library.index.voices.begin(), library.index.voices.end(),
                     [name](const LibraryVoice& v) { return v.name.View() == name; });
}

// Whether the voice came within a minute; read while the program waits,
// between its steps.
inline bool WaitForCataloguedVoice(Session& s, const char* name) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    s.WaitIdle();
    if (!ScanJobRunning() && CatalogueHoldsVoiceNamed(name)) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
