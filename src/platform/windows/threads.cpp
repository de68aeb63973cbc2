// Threads on Windows: names through SetThreadDescription, the audio thread
// at the priority the multimedia scheduler gives time-critical threads.
#include "platform/threads.h"

#include <pthread.h>

#include <string>

#include "platform/windows/windows_api.h"
#include "platform/windows/windows_files.h"

void NameThread(std::thread& thread, const char* name) {
  // Older systems lack the call: it is looked up, not linked.
  using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto describe = kernel ? reinterpret_cast<Describe>(reinterpret_cast<void*>(
                                     GetProcAddress(kernel, "SetThreadDescription")))
                               : nullptr;
  if (!describe) return;
  HANDLE handle =
      OpenThread(THREAD_SET_LIMITED_INFORMATION, FALSE,
                 GetThreadId(reinterpret_cast<HANDLE>(pthread_gethandle(thread.native_handle()))));
  if (!handle) return;
  describe(handle, WidenUtf8(name).c_str());
  CloseHandle(handle);
}

void RaiseAudioThreadPriority() {
  static thread_local bool asked = false;
  if (asked) return;
  asked = true;
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
}
