/*
 * Looks up the message of a numbered fatal condition and ends the process with that number as exit
 * status, after giving an installed handler the chance to end it first.
 */
#include "core/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct FatalRow {
  int code;
  const char* message;
};

constexpr FatalRow kFatalTable[] = {
    {kFatalNotVga, "Error 1 - Sorry this version only works on Vga"},
    {kFatalNoShell, "Error 2 - Cannot find COMMAND.COM"},
    {kFatalMpuTimeout, "Error 3 - Timeout error, problems with your MPU"},
    {kFatalTooManyZones, "Error 6 - Too much icons"},  // the text reads 6, the status is 5
};

FatalHandler gFatalHandler = nullptr;

}  // namespace

void SetFatalHandler(FatalHandler handler) {
  gFatalHandler = handler;
}

const char* FatalMessage(int code) {
  for (const FatalRow& row : kFatalTable)
    if (row.code == code) return row.message;
  return "";
}

void FatalError(int code) {
  if (gFatalHandler) gFatalHandler(code, FatalMessage(code));
  std::fprintf(stderr, "%s\n\n", FatalMessage(code));
  // _Exit runs no atexit handlers or static destructors, so no other code of the program follows
  // the message.
  std::_Exit(code);
}
