#pragma once
// Scanning the library's folders into the catalogue: every file under them,
// recursively; a file whose size and modification time are as last read is
// skipped, a changed one read again, a gone one dropped. A folder that
// cannot be entered or listed (a disk not mounted, a folder locked) is
// told, and the voices catalogued below it are kept. Bank files, files
// of single-voice messages and files with such messages among other bytes
// are read with the program's own readers. The sounds of new voices are
// measured and categorized (library/categories.h) on every core, and the
// sounds whose stored category another labelled set gave categorized
// again. A batch of files lands in one transaction, so a scan killed at
// any moment leaves a catalogue as it was after some batch, and the next
// scan goes on from there.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "library/catalogue.h"
#include "library/sound_index.h"
#include "platform/file_services.h"

// What a file's bytes hold, by the readers of Open and Import: a "*.480"
// file is a bank (no whole record: failure is set); any other file holds
// the valid messages among its bytes (only messages: a SysEx file).
ReadFile ParseVoiceFile(const DiskPath& path, const uint8_t* bytes, size_t size);

// The file at path read now (its size, time and voices, or why it could
// not be read); the catalogue is not asked.
ReadFile ReadVoiceFile(const DiskPath& path);

struct ScanRequest {
  std::vector<DiskPath> folders;  // absolute
  bool features = true;           // measure the sound of new voices
  int threads = 0;                // for the features; 0: one per core
  // The scan job keeps the graph over the sounds from this many on.
  size_t graphFrom = kSoundIndexFrom;
  // Held while the sounds are measured: a scan that finds it held by
  // another (two programs starting on one new library) leaves the
  // measuring to that one rather than measure every sound twice.
  DiskPath measureLock;
};

// Counts that another thread may read while the scan runs.
struct ScanProgress {
  std::atomic<int> files{0};       // looked at
  std::atomic<int> read{0};        // read (new or changed)
  std::atomic<int> voices{0};      // in the files read
  std::atomic<int> unreadable{0};  // files that could not be read
  std::atomic<int> featuresDue{0}, featuresMade{0};
  std::atomic<int> graphDue{0}, graphMade{0};  // sounds placed in the graph
  std::atomic<bool> stop{false};               // set to end the scan after its batch
};

struct ScanReport {
  int files = 0, read = 0, skipped = 0, dropped = 0, voices = 0, featuresMade = 0;
  int categorized = 0;                  // sounds measured before, given their category again
  std::vector<std::string> unreadable;  // "path: why", of every file the catalogue could not read
  std::vector<std::string> notes;       // folders that could not be entered, as lines
  std::vector<std::string> lockedFolders;  // their paths: the library's or below them
  bool measuredElsewhere = false;          // the sounds left to another scan measuring them
  bool failed = false;                     // the catalogue could not be written
  bool damaged = false;                    // for it was found damaged
  std::string error;
};

// The batch size: a kill loses at most this many files' reading.
constexpr int kScanBatchFiles = 256;

ScanReport ScanFolders(Catalogue& catalogue, const ScanRequest& request, ScanProgress& progress);

// One line of progress, as the screen and the console show it.
std::string FormatScanProgress(const ScanProgress& progress);
