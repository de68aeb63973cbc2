/*
 * Takes the state directory itself as the mark of an earlier start: if it or the options file is
 * there, no example bank is opened.
 */
#include "state/first_start.h"

#include <string>

#include "core/voice_bank.h"
#include "files/bank_file.h"
#include "files/file_selector.h"
#include "platform/example_banks.h"
#include "platform/file_services.h"
#include "platform/state_files.h"
#include "state/settings.h"

namespace {

// Bank by bank, as docs/banks.md lists them.
constexpr const char* kFirstBanks[kBankCount] = {"keys.480", "organs.480", "ensemble.480",
                                                 "basslead.480"};

bool OptionsFileExists() {
  const std::string path = OptionsFilePath();
  return !path.empty() && FileExists(DiskPath{path});
}

}  // namespace

bool OpenExampleBanksOnFirstStart() {
  const std::string state = StateDirectory(XdgBase::State);
  if (state.empty()) return false;
  const DiskPath stateDirectory{state};
  if (CanEnterDirectory(stateDirectory) || OptionsFileExists()) return false;
  // Each bank is tried even after one has opened, since |= does not short-circuit.
  bool opened = false;
  const DiskPath examples = ExampleDirectory();
  if (!examples.bytes.empty())
    for (int b = 1; b <= kBankCount; ++b)
      opened |= LoadBankFile(b, JoinDiskPath(examples, DiskPath{kFirstBanks[b - 1]}));
  // Made even when no bank opened, so that the next start does not try again.
  MakeDirectories(stateDirectory);
  return opened;
}
