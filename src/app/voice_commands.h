#pragma once
// The commands of the main screen that act on single voices.

void SelectAndAudition(int ordinal);
void DeleteSelectedVoice();
void NameSelectedVoice();
void KeepSelectedVoice(int keepSlot);
