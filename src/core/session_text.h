#pragma once
// The session file's text: what the librarian holds, so that work a crash,
// a kill or a power cut interrupted can be brought back at the next start.
//
//   tavrel-session 1
//   current B                       the current bank, 1 to 4
//   selection B S                   0 0: none
//   keep K NAME                     K = 1, 2: what the KEEP boxes show
//   bank B COUNT CHANGED FILE PATH  B = 1 to 4; CHANGED 1 when unsaved
//   voice NAME DATA                 COUNT lines after their bank's line
//   end
//
// Texts (NAME, FILE, PATH) are their bytes in hexadecimal, "-" when empty;
// DATA is the 32 voice bytes in hexadecimal. Lines end with a line feed.
// Anything else, missing, out of range or after "end" makes the whole file
// damaged.
#include <string>
#include <string_view>

#include "core/voice_bank.h"

struct SessionRecord {
  BankSet banks;
  uint8_t currentBank;
  Selection selection;
  VoiceName keptNames[2];
  bool changed[kBankCount];
};

// The record as it stands: banks, current bank, selection; the KEEP names
// and the changed marks are the caller's to fill.
void TakeSessionRecord(SessionRecord& record);

// Whether two records would be written alike.
bool SameSessionRecord(const SessionRecord& a, const SessionRecord& b);

std::string FormatSessionText(const SessionRecord& record);

// False when the text is damaged; record is then partly written.
bool ParseSessionText(std::string_view text, SessionRecord& record);
