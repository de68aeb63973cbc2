// What the librarian's bookkeeping adds to a click that changes a bank: the
// step kept for UNDO and the session file written atomically (a new file,
// fsync, rename, fsync of its directory), with four full banks. Also a pass
// that changed nothing, which only compares. Prints medians and the 99th
// percentile in microseconds. The session goes to $XDG_STATE_HOME when set
// (bench/run sets one below its work directory), else a directory made in
// the current one; its file system decides what fsync costs.
#include "state/session.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/bank_history.h"
#include "core/voice_bank.h"
#include "full_banks.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double median, p99;
};

Figures Summarise(std::vector<double> micros) {
  std::sort(micros.begin(), micros.end());
  return {micros[micros.size() / 2], micros[micros.size() * 99 / 100]};
}

double MicrosSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

}  // namespace

int main() {
  std::string made;
  const char* home = std::getenv("XDG_STATE_HOME");
  if (!home || home[0] != '/') {
    made = std::filesystem::current_path().string() + "/bench-state";
    setenv("XDG_STATE_HOME", made.c_str(), 1);
  }
  ResetBanks();
  FillBanksForBenchmark();
  for (int b = 1; b <= kBankCount; ++b)
    for (int s = 1; s <= kSlotCount; ++s)
      for (int k = 1; k <= kVoiceBytes; ++k)
        VoiceByte(SlotAt(b, s).data, k) = static_cast<uint8_t>(b * s * k);
  ResetBankHistory();
  SaveSessionIfChanged();

  constexpr int kRuns = 300;
  std::vector<double> step, write, idle;
  for (int i = 0; i < kRuns; ++i) {
    const BankSetView before = CurrentBankSetView();
    RenameVoice(1 + i % kBankCount, 1 + i % kSlotCount, "Renamed " + std::to_string(i));
    auto start = Clock::now();
    RecordBankStep(before);
    step.push_back(MicrosSince(start));
    start = Clock::now();
    SaveSessionIfChanged();
    write.push_back(MicrosSince(start));
    start = Clock::now();
    RecordBankStep(CurrentBankSetView());
    SaveSessionIfChanged();
    idle.push_back(MicrosSince(start));
  }
  const Figures s = Summarise(step), w = Summarise(write), n = Summarise(idle);
  std::printf("librarian bookkeeping per click (four full banks):\n");
  std::printf("  undo step kept: median %.1f us, p99 %.1f us\n", s.median, s.p99);
  std::printf("  session file written: median %.1f us, p99 %.1f us (%s)\n", w.median, w.p99,
              SessionFilePath().c_str());
  std::printf("  a pass that changed nothing: median %.1f us, p99 %.1f us\n", n.median, n.p99);
  if (!made.empty()) std::filesystem::remove_all(made);
  return 0;
}
