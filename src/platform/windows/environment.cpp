// The environment on Windows: the process's block of UTF-16 strings, read
// as UTF-8.
#include "platform/environment.h"

#include <vector>

#include "platform/windows/windows_api.h"
#include "platform/windows/windows_files.h"

namespace {

// NAME=value strings, without the system's hidden "=C:=..." entries.
std::vector<std::string> ReadEnvironment() {
  std::vector<std::string> strings;
  wchar_t* block = GetEnvironmentStringsW();
  if (!block) return strings;
  for (const wchar_t* at = block; *at; at += std::wstring_view(at).size() + 1)
    if (at[0] != L'=') strings.push_back(NarrowToUtf8(at));
  FreeEnvironmentStringsW(block);
  return strings;
}

}  // namespace

int EnvironmentCount() {
  return static_cast<int>(ReadEnvironment().size());
}

std::string EnvironmentString(int i) {
  const std::vector<std::string> strings = ReadEnvironment();
  if (i < 1 || i > static_cast<int>(strings.size())) return {};
  return strings[static_cast<size_t>(i - 1)];
}

std::optional<std::string> EnvironmentValue(std::string_view name) {
  const std::wstring wide = WidenUtf8(name);
  const DWORD n = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (n == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(n, L'\0');
  const DWORD got = GetEnvironmentVariableW(wide.c_str(), value.data(), n);
  value.resize(got);
  return NarrowToUtf8(value);
}

bool SystemHasDisplay() {
  return true;  // a Windows session always has its desktop
}
