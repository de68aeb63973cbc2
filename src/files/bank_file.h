#pragma once
// Bank files ("*.480"): one 48-byte record per voice, the name padded with
// 0x00 to 16 bytes and the 32 voice bytes. The commands act on the current bank.
#include "files/bank_records.h"
#include "files/file_commands.h"
#include "platform/file_services.h"
#include "ui/rect.h"

[[nodiscard]] FileOutcome OpenBankFile();
[[nodiscard]] FileOutcome SaveBankFile();

// Loads the bank file at path into bank as Open does, without asking or
// telling anything; false, with the bank as it was, when it cannot be read.
bool LoadBankFile(int bank, const DiskPath& path);

// The name is edited in place, in nameBox: where the bank's header shows it.
void NameBank(const Rect& nameBox);
