// Opening a bank file of any bytes through the File menu's Open command, as
// a user does it: the file selector lists the one file, the user picks it and
// accepts, and answers any message with OK. The bank must then hold the whole
// 48-byte records of the file, at most 16, with 0x00 left out of the names,
// and the program must not be left waiting for input nobody gives.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "files/bank_file.h"
#include "fuzz/fuzz_program.h"
#include "window/main_loop.h"

namespace {

constexpr char kFileName[] = "BANK.480";

void Script() {
  ScriptClick(150, 169);  // the first row of the file list
  ScriptClick(464, 170);  // the accept button, "Open"
  ScriptClick(317, 268);  // OK of a message, should one come
}

// A wait that nothing would end: the script did not cover what the
// program asked for.
HostBackend gStrictHost;
void WaitOrFail(int timeoutMs) {
  if (!MouseInputPending() && !KeyInputPending()) {
    std::fprintf(stderr, "the program waits for input that will not come\n");
    std::abort();
  }
  kHeadlessHost.waitForInput(timeoutMs);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static char dir[] = "/tmp/tavrel-fuzz-bank-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
  std::atexit([] {
    std::remove((std::string(dir) + "/" + kFileName).c_str());
    rmdir(dir);
  });
  gStrictHost = kHeadlessHost;
  gStrictHost.waitForInput = WaitOrFail;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetProgramForFuzzing();
  SetHostBackend(&gStrictHost);
  HostOpenWindow();
  FeedFuzzPort(nullptr, 0);
  FILE* out = std::fopen(kFileName, "wb");
  if (!out || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) std::abort();
  Script();
  ShowFileOutcome(OpenBankFile());
  ResetMouseDriver();

  const size_t records = size / 48;
  const size_t loaded = records < kSlotCount ? records : kSlotCount;
  const Bank& bank = BankAt(1);
  if (bank.count != loaded) std::abort();
  if (bank.fileName.View() != kFileName) std::abort();
  for (size_t s = 1; s <= loaded; ++s) {
    const uint8_t* record = data + 48 * (s - 1);
    std::string name;
    for (int i = 0; i < 16; ++i)
      if (record[i] != 0) name += static_cast<char>(record[i]);
    const VoiceSlot& slot = SlotAt(1, static_cast<int>(s));
    if (slot.name.View() != name) std::abort();
    if (std::memcmp(slot.data.bytes, record + 16, 32) != 0) std::abort();
  }
  return 0;
}
