#pragma once
// Where the example banks are: share/tavrel/banks of the installed tree
// (../share/tavrel/banks from the program's directory), else data/banks of
// the source tree while the program runs from the directory it was built in.
#include "platform/file_services.h"

// The example directory for a program in programDirectory (both on disk,
// the result absolute); empty when there is none.
DiskPath FindExampleDirectory(const DiskPath& programDirectory);
// The same for the program of this process.
DiskPath ExampleDirectory();
