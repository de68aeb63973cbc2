#pragma once
// The commands of the main screen that act on single voices.

// True when a voice the bank shows is selected; else says that none is.
bool RequireSelection();

void SelectAndAudition(int ordinal);
void DeleteSelectedVoice();
void NameSelectedVoice();
void KeepSelectedVoice(int keepSlot);
// Sends each kept voice to its memory again, each followed by the program
// change that plays it on its channel. False when none was kept.
bool ResendKeptVoices();

// COPY and MOVE: the selected voice appended to the current bank; a move
// closes the gap it left and the selection follows it.
void CopySelectedVoice();
void MoveSelectedVoice();

// After a press on a voice row: follows the pointer until the button is let
// go, with a bar where the voice would land, and moves the voice before the
// row it is let go over (a copy with Ctrl held), or to its bank's end over an
// empty row. Let go over its own row or outside the banks, nothing changes.
void DragSelectedVoice();
