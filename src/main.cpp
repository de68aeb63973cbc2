/*
 * Standard streams are opened first, before the command line runs.
 */
#include "app/options.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  OpenMissingStandardStreams();
  return RunFromCommandLine(argc, argv);
}
