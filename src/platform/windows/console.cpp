// The console on Windows: standard output and error as the C library has
// them, UTF-8 where they are a console.
#include "platform/console.h"

#include <io.h>

#include <cstdio>

#include "platform/windows/windows_api.h"

void ConsoleClear() {
  std::fflush(stdout);
  DWORD mode;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode)) {
    SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    std::fputs("\x1b[H\x1b[2J", stdout);
  }
}

namespace {

struct StandardStream {
  DWORD which;
  FILE* stream;
  const char* device;  // the console's, when the stream has no handle
  const char* mode;
};

bool HasHandle(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void OpenMissingStandardStreams() {
  // The program is a GUI one, so the Start menu opens no console for it.
  // Started from a command prompt it writes there: streams the prompt did
  // not redirect are taken from its console. With neither, the C library's
  // streams write nowhere, which is what /dev/null gives elsewhere.
  const StandardStream streams[] = {{STD_INPUT_HANDLE, stdin, "CONIN$", "r"},
                                    {STD_OUTPUT_HANDLE, stdout, "CONOUT$", "w"},
                                    {STD_ERROR_HANDLE, stderr, "CONOUT$", "w"}};
  bool missing[3] = {};
  bool any = false;
  for (int i = 0; i < 3; ++i) any |= missing[i] = !HasHandle(streams[i].which);
  if (any && AttachConsole(ATTACH_PARENT_PROCESS)) {
    for (int i = 0; i < 3; ++i) {
      const StandardStream& s = streams[i];
      if (!missing[i] || !std::freopen(s.device, s.mode, s.stream)) continue;
      SetStdHandle(s.which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(s.stream))));
    }
  }
  SetConsoleOutputCP(CP_UTF8);
}
