#pragma once
// The one abnormal end of the program: a numbered message on the text
// console and the number as the exit status. How the program ends is the
// installed handler's business (the host closes the window first).

enum FatalCode : int {
  kFatalNotVga = 1,
  kFatalNoShell = 2,
  kFatalMpuTimeout = 3,
  kFatalTooManyZones = 5,
};

// Must not return. Without one, the message goes to stderr and the process
// ends at once.
using FatalHandler = void (*)(int status, const char* message);
void SetFatalHandler(FatalHandler handler);

[[noreturn]] void FatalError(int code);

// The message of a code, as the table gives it; empty for an unknown code.
const char* FatalMessage(int code);
