#pragma once
// The commands of the main screen that act on single voices.

// True when a voice the bank shows is selected; else says that none is.
bool RequireSelection();

void SelectAndAudition(int ordinal);
void DeleteSelectedVoice();
void NameSelectedVoice();
void KeepSelectedVoice(int keepSlot);
