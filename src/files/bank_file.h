#pragma once
// Bank files ("*.480"): one 48-byte record per voice, the name padded with
// 0x00 to 16 bytes and the 32 voice bytes. The commands act on the current bank.
#include "files/bank_records.h"
#include "files/file_commands.h"
#include "ui/rect.h"

[[nodiscard]] FileOutcome OpenBankFile();
[[nodiscard]] FileOutcome SaveBankFile();

// The name is edited in place, in nameBox: where the bank's header shows it.
void NameBank(const Rect& nameBox);
