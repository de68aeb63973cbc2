#pragma once
// The one abnormal end of the program: a numbered message on the text
// console and the number as the exit status.

enum FatalCode : int {
  kFatalNotVga = 1,
  kFatalNoShell = 2,
  kFatalMpuTimeout = 3,
  kFatalTooManyZones = 5,
};

[[noreturn]] void FatalError(int code);

// The message of a code, as the table gives it; empty for an unknown code.
const char* FatalMessage(int code);
