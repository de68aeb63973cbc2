#pragma once
// The session file's text: what the librarian holds, so that work a crash,
// a kill or a power cut interrupted can be brought back at the next start.
//
//   tavrel-session 2
//   current B                       the current bank, 1 to 4
//   selection B S                   0 0: none
//   working DATA                    the working voice (the edit buffer)
//   keep K NAME DATA                K = 1, 2: the kept voice; "- -": none
//   bank B COUNT CHANGED FILE PATH  B = 1 to 4; CHANGED 1 when unsaved
//   voice NAME DATA                 COUNT lines after their bank's line
//   end
//
// Texts (NAME, FILE, PATH) are their bytes in hexadecimal, "-" when empty;
// DATA is the 32 voice bytes in hexadecimal. Lines end with a line feed.
// Anything else, missing, out of range or after "end" makes the whole file
// damaged.
//
// Version 1 files, written before, are read too: they have no "working"
// line and their "keep K NAME" lines hold no voice. Their working voice is
// the selected one (none: zeros) and nothing is kept.
#include <string>
#include <string_view>

#include "core/kept_voices.h"
#include "core/voice_bank.h"

struct SessionRecord {
  BankSet banks;
  uint8_t currentBank;
  Selection selection;
  VoiceData working;
  KeptVoice kept[kKeepSlots];
  bool changed[kBankCount];
};

// The record as it stands: banks, current bank, selection, working voice
// and kept voices; the changed marks are the caller's to fill.
void TakeSessionRecord(SessionRecord& record);
// Puts all of that back; the changed marks are the caller's again.
void PutBackSessionRecord(const SessionRecord& record);

// Whether two records would be written alike.
bool SameSessionRecord(const SessionRecord& a, const SessionRecord& b);

std::string FormatSessionText(const SessionRecord& record);

// False when the text is damaged; record is then partly written.
bool ParseSessionText(std::string_view text, SessionRecord& record);
