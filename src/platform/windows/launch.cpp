// Launching on Windows: CreateProcessW with the words as its command line,
// in this program's console; Ctrl+C is left to the program started.
#include "platform/launch.h"

#include <string>

#include "platform/windows/windows_api.h"
#include "platform/windows/windows_files.h"

LaunchResult RunProgram(std::string_view path, std::string_view commandLine) {
  const std::string program(path);
  if (program.empty() || program.find('\0') != std::string::npos) return {false, 0};
  std::wstring line = L"\"" + WidenUtf8(program) + L"\"";
  if (!commandLine.empty()) line += L" " + WidenUtf8(commandLine);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  SetConsoleCtrlHandler(nullptr, TRUE);  // this program ignores Ctrl+C meanwhile
  const bool started = CreateProcessW(SystemPath(program).c_str(), line.data(), nullptr, nullptr,
                                      TRUE, 0, nullptr, nullptr, &startup, &process) != 0;
  LaunchResult result{started, 0};
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result.status = static_cast<uint16_t>(code & 0xFF);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  SetConsoleCtrlHandler(nullptr, FALSE);
  return result;
}

bool HasTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}
