/*
 * Ends the program with a numbered message: closes the window, writes the table's text on the
 * cleared console and exits with the code as the status.
 */
#include "app/fatal.h"

#include "platform/console.h"
#include "platform/host.h"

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

}  // namespace

const char* FatalMessage(int code) {
  for (const FatalRow& row : kFatalTable)
    if (row.code == code) return row.message;
  // A code without a row, such as 4, gives an empty message; FatalError still exits with that
  // code.
  return "";
}

void FatalError(int code) {
  HostCloseWindow();
  ConsoleClear();
  ConsoleWrite(FatalMessage(code));
  ConsoleEndLine();
  ConsoleEndLine();
  HostExit(code);
}
