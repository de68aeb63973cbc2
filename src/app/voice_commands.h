#pragma once
// The commands of the main screen that act on single voices.

// What a command that needs a voice says when none is selected.
inline constexpr char kNoSoundSelected[] = "No sound selected !";

void SelectAndAudition(int ordinal);
void DeleteSelectedVoice();
void NameSelectedVoice();
void KeepSelectedVoice(int keepSlot);
