#include "driver/banks.h"

#include "app/main_screen.h"
#include "core/bank_history.h"
#include "driver/session.h"

VoiceData TestVoice(int ordinal) {
  VoiceData v;
  for (int k = 1; k <= kVoiceBytes; ++k)
    VoiceByte(v, k) = static_cast<uint8_t>((ordinal * 37 + k * 5) & 0xFF);
  return v;
}

void SetBanks(const BankNames& banks) {
  int ordinal = 0;
  for (int b = 1; b <= kBankCount; ++b) {
    const std::vector<std::string> none;
    const auto& names = b <= static_cast<int>(banks.size()) ? banks[b - 1] : none;
    BankAt(b).count = static_cast<uint8_t>(names.size());
    for (int s = 1; s <= static_cast<int>(names.size()); ++s) {
      SlotAt(b, s).name.Assign(names[s - 1]);
      SlotAt(b, s).data = TestVoice(++ordinal);
    }
  }
}

void ShowBanks(Session& s, const BankNames& banks) {
  s.Run([&] {
    SetBanks(banks);
    ResetBankHistory();  // as if the program had started with them
    DrawBanks();
  });
  s.Click(
      120,
      10);  // "Midi" released on its title: nothing chosen, the next pass registers the new rows
}
