// Standard input from NUL on Windows: the handle the system hands out.
#include "driver/no_terminal.h"

#include <windows.h>

NoTerminalOnInput::NoTerminalOnInput() {
  saved_ = reinterpret_cast<intptr_t>(GetStdHandle(STD_INPUT_HANDLE));
  SetStdHandle(STD_INPUT_HANDLE, CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, 0, nullptr));
}

NoTerminalOnInput::~NoTerminalOnInput() {
  CloseHandle(GetStdHandle(STD_INPUT_HANDLE));
  SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(saved_));
}
