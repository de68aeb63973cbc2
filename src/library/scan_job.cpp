/*
 * Runs one library scan on a worker thread and keeps its thread, counts, report and end flag in
 * one file-wide job. A start clears that state before the thread exists; the worker then scans,
 * refreshes the graph over the sounds when features were asked for, and raises the end flag last.
 * The report is the worker's until it is joined, so callers watch the counts and the flag and take
 * the report through the finishing call.
 */
#include "library/scan_job.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include "library/sound_index.h"

namespace {

// Beside the catalogue: the lock of the scan measuring its sounds.
constexpr char kMeasureLockEnd[] = ".measuring";

struct ScanJob {
  std::thread worker;
  ScanProgress progress;
  ScanReport report;
  std::atomic<bool> ended{false};
  // The process may end while a scan runs (a close, a quit): it stops
  // after its batch rather than end on a thread still running.
  ~ScanJob() {
    if (!worker.joinable()) return;
    progress.stop = true;
    worker.join();
  }
};
ScanJob gJob;

void ClearProgress(ScanProgress& p) {
  p.files = 0;
  p.read = 0;
  p.voices = 0;
  p.unreadable = 0;
  p.featuresDue = 0;
  p.featuresMade = 0;
  p.graphDue = 0;
  p.graphMade = 0;
  p.stop = false;
}

unsigned WorkerThreads(const ScanRequest& request) {
  // hardware_concurrency may return 0 when the count is unknown; the max keeps at least one
  // thread.
  return request.threads > 0 ? static_cast<unsigned>(request.threads)
                             : std::max(1u, std::thread::hardware_concurrency());
}

void RunScan(DiskPath path, ScanRequest request) {
  // Its own connection: the opener's belongs to the program's thread.
  CatalogueOpening opening = OpenCatalogue(path);
  if (opening.catalogue) {
    gJob.report = ScanFolders(*opening.catalogue, request, gJob.progress);
    // A large library's graph over its sounds, kept beside the catalogue.
    const ScanReport& r = gJob.report;
    // Stop is tested again after the call, because a stopped build also returns false and that
    // deserves no note.
    if (!r.failed && request.features && !gJob.progress.stop &&
        !KeepSoundIndex(*opening.catalogue, path, r.read > 0 || r.dropped > 0 || r.featuresMade > 0,
                        request.graphFrom, WorkerThreads(request),
                        {&gJob.progress.graphDue, &gJob.progress.graphMade, &gJob.progress.stop}) &&
        !gJob.progress.stop)
      gJob.report.notes.push_back(
          "the graph over the sounds could not be kept beside the library: --like compares every "
          "sound");
  } else {
    gJob.report.failed = true;
    gJob.report.error = opening.error;
  }
  gJob.ended = true;
}

}  // namespace

bool StartScanJob(const DiskPath& catalogue, const ScanRequest& request) {
  // A thread that has run to its end stays joinable until joined, so a finished scan still blocks
  // a new one here.
  if (gJob.worker.joinable()) return false;
  ClearProgress(gJob.progress);
  gJob.report = ScanReport{};
  gJob.ended = false;
  ScanRequest own = request;
  // A lock path given by the caller wins; otherwise a catalogue "a.db" gets "a.db.measuring".
  if (own.measureLock.bytes.empty()) own.measureLock = {catalogue.bytes + kMeasureLockEnd};
  gJob.worker = std::thread(RunScan, catalogue, std::move(own));
  return true;
}

bool ScanJobRunning() {
  return gJob.worker.joinable();
}

bool ScanJobEnded() {
  return gJob.ended;
}

const ScanProgress& ScanJobProgress() {
  return gJob.progress;
}

ScanReport FinishScanJob() {
  // Without a thread to join, this returns the last report again, or an empty one after a reset.
  if (gJob.worker.joinable()) gJob.worker.join();
  return gJob.report;
}

void StopScanJob() {
  if (!gJob.worker.joinable()) return;
  gJob.progress.stop = true;
  gJob.worker.join();
}

std::vector<std::string> ListScanReportLines(const ScanProgress& progress,
                                             const ScanReport& report) {
  std::vector<std::string> lines = {FormatScanProgress(progress)};
  for (const std::string& note : report.notes) lines.push_back(note);
  for (const std::string& file : report.unreadable) lines.push_back("unreadable: " + file);
  if (report.failed) lines.push_back("the library cannot be written: " + report.error);
  return lines;
}

void ResetScanJob() {
  StopScanJob();
  // Only after the join: clearing also lowers stop, which a live worker might then miss.
  ClearProgress(gJob.progress);
  gJob.report = ScanReport{};
  gJob.ended = false;
}
