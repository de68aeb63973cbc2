// Placeholder until the main screen lands.
#include "app/main_screen.h"
#include "app/voice_commands.h"

void DrawMainScreen() {}
void DrawBanks() {}
void RegisterMainZones() {}
void SelectBankHeader(int) {}
void SelectAndAudition(int) {}
void DeleteSelectedVoice() {}
void NameSelectedVoice() {}
void KeepSelectedVoice(int) {}
