#pragma once
// Bank files ("*.480"): one 48-byte record per voice, the name padded with
// 0x00 to 16 bytes and the 32 voice bytes. The commands act on the current bank.

constexpr int kBankRecordBytes = 48;

void OpenBankFile();
void SaveBankFile();
void NameBank();
