// The session file's parser on any bytes: it never crashes or reads past the
// text, and what it accepts holds only values the library can take and is
// exactly the text the program would write for it (the format has one
// spelling for each state, so nothing is read that is not written back). A
// first-version text is written in the current version instead, which reads
// back as the same record.
#include "core/session_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static SessionRecord record;
  record = SessionRecord{};
  if (!ParseSessionText(text, record)) return 0;
  if (record.currentBank < 1 || record.currentBank > kBankCount) std::abort();
  const Selection at = record.selection;
  if ((at.bank == 0) != (at.slot == 0) || at.bank > kBankCount || at.slot > kSlotCount)
    std::abort();
  for (const Bank& bank : record.banks.banks)
    if (bank.count > kSlotCount) std::abort();
  const std::string written = FormatSessionText(record);
  if (text.starts_with("tavrel-session 1\n")) {
    static SessionRecord back;
    back = SessionRecord{};
    if (!ParseSessionText(written, back) || !SameSessionRecord(back, record)) std::abort();
    for (const KeptVoice& kept : record.kept)
      if (kept.kept) std::abort();
  } else if (written != text) {
    std::abort();
  }
  return 0;
}
