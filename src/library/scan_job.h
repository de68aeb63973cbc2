#pragma once
// The library's scan as a job on a thread of its own, with its own
// connection to the catalogue: the Library screen and the command line
// start it, read its counts at their host timer's looks, and take its
// report once it has ended. One scan at a time; the job's state is this
// module's, and a scan still running when the process ends is stopped
// after its batch.
#include <string>
#include <vector>

#include "library/scan.h"

// Starts scanning request's folders into the catalogue at path; false,
// doing nothing, while a scan runs (until FinishScanJob or StopScanJob).
bool StartScanJob(const DiskPath& catalogue, const ScanRequest& request);
bool ScanJobRunning();
// The scan's thread is done: FinishScanJob will not wait.
bool ScanJobEnded();
// Its counts so far (from zero at each start).
const ScanProgress& ScanJobProgress();

// Waits for the end and returns what the scan found; a catalogue its
// thread could not open is a failed scan with why.
ScanReport FinishScanJob();
// Asks a running scan to stop after its batch and waits for it.
void StopScanJob();

// The report of a scan that has ended, line by line as the command line
// writes it: the last progress line, the folders that could not be
// entered, the files that could not be read with why, and why the
// catalogue could not be written.
std::vector<std::string> ListScanReportLines(const ScanProgress& progress,
                                             const ScanReport& report);

// Stops a running scan and forgets the last one.
void ResetScanJob();
