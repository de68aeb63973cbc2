/*
 * Puts known voices into the banks and finds them again on the main screen, by clicking rows and
 * headers or reading header text. ShowBanks joins the two halves: it fills the banks inside
 * Session::Run, then clicks so that the zones match.
 */
#include "driver/banks.h"

#include "core/bank_history.h"
#include "driver/session.h"
#include "driver/voices.h"
#include "editor/screen_probe.h"
#include "window/main_screen.h"

VoiceData TestVoice(int ordinal) {
  return CountingVoice(ordinal * 37 + 5, 5);
}

void SetBanks(const BankNames& banks) {
  int ordinal = 0;
  for (int b = 1; b <= kBankCount; ++b) {
    const std::vector<std::string> none;
    const auto& names = b <= static_cast<int>(banks.size()) ? banks[b - 1] : none;
    BankAt(b).count = static_cast<uint8_t>(names.size());
    for (int s = 1; s <= static_cast<int>(names.size()); ++s) {
      SlotAt(b, s).name.Assign(names[s - 1]);
      // The ordinal runs on across banks: after a first bank of two names, the second bank starts
      // with TestVoice(3).
      SlotAt(b, s).data = TestVoice(++ordinal);
    }
  }
}

void Select(Session& s, int bank, int slot) {
  s.Click(RowX(bank), RowY(slot));
}

void ClickHeader(Session& s, int bank) {
  s.Click(162 * (bank - 1) + 75, 40);
}

std::string HeaderText(int bank) {
  // Columns are 162 pixels apart, so bank 2's text starts at x = 189.
  std::string text = ReadTextAt(162 * (bank - 1) + 27, 37, 13);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void ShowBanks(Session& s, const BankNames& banks) {
  s.Run([&] {
    SetBanks(banks);
    ResetBankHistory();  // as if the program had started with them
    DrawBanks();
  });
  // "Midi" clicked open and closed again: nothing chosen, the next pass
  // registers the new rows.
  s.Click(120, 10);
  s.Click(120, 10);
}
