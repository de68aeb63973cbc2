#pragma once
// Sets libFuzzer's longest input for a target whose longer inputs teach
// nothing: libFuzzer reads its flags after LLVMFuzzerInitialize, so the flag
// is added to the command line there (unless the command line sets one).
#include <cstring>
#include <string>

inline void AddMaxLenFlag(int* argc, char*** argv, size_t maxLen) {
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return;
  static std::string flag;
  static char** args = nullptr;
  flag = "-max_len=" + std::to_string(maxLen);
  args = new char*[static_cast<size_t>(*argc) + 2];
  for (int i = 0; i < *argc; ++i) args[i] = (*argv)[i];
  args[*argc] = flag.data();
  args[*argc + 1] = nullptr;
  *argv = args;
  ++*argc;
}
