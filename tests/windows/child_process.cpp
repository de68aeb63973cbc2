// A child program on Windows: CreateProcessW, TerminateProcess.
#include "driver/child_process.h"

#include <windows.h>

#include <filesystem>

namespace {

// One word of a command line as the C runtime's parser reads it back.
std::wstring Quoted(const std::wstring& word) {
  std::wstring out = L"\"";
  // Backslashes are held back and counted, because how many to write depends on the character
  // after them.
  size_t slashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Before a quote n backslashes become 2n + 1, so one becomes three and the last escapes the
    // quote; before other characters they stay as they are.
    out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  // Doubled, or a word ending in a backslash would escape the closing quote.
  out.append(2 * slashes, L'\\');
  return out + L"\"";
}

std::wstring Wide(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

}  // namespace

ChildProcess StartChild(const std::string& program, const std::vector<std::string>& args) {
  // The program's name is also the first word, and the string is not const because CreateProcessW
  // may write into it.
  std::wstring line = Quoted(Wide(program));
  for (const std::string& a : args) line += L" " + Quoted(Wide(a));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ChildProcess child;
  if (!CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process))
    return child;
  CloseHandle(process.hThread);
  // The process handle stays open in child.id until KillChild closes it.
  child.id = reinterpret_cast<intptr_t>(process.hProcess);
  child.running = true;
  return child;
}

void KillChild(ChildProcess& child) {
  if (!child.running) return;
  const HANDLE process = reinterpret_cast<HANDLE>(child.id);
  TerminateProcess(process, 9);
  // TerminateProcess only starts the ending; the wait makes sure the process is gone before the
  // caller looks at its files.
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
  child.running = false;
}
