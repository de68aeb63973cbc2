#include "app/options.h"

int main(int argc, char** argv) {
  return RunFromCommandLine(argc, argv);
}
