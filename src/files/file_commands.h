#pragma once
// What a file command leaves for the main loop to redraw, and the small
// commands of the File menu.
#include <cstdint>
#include <string>
#include <string_view>

// The commands draw only inside their own popups and dialogs, or in a box
// the caller hands them (NameBank's header box); what they change on the
// main screen the main loop draws once they return.
enum class Redraw : uint8_t {
  Nothing,
  Banks,   // the bank columns
  Window,  // the window was closed: open it again and draw the whole main screen
};

struct FileOutcome {
  Redraw redraw = Redraw::Nothing;
  std::string notice;  // a message for after the redraw; empty: none
  // The current bank now holds what its file holds: it was opened or saved.
  bool bankMatchesFile = false;
};

// While on, Save and Export keep the file they replace as NAME.bak (the
// whole name with ".bak" added).
// A file error as told: what failed, the name, and the system's reason
// when it gave one ("Error creating x.480: No such file or directory !").
std::string FileErrorText(std::string_view failed, std::string_view name, std::string_view reason);

void SetKeepBackup(bool on);
bool KeepBackupOn();

void EraseFile();

// Runs the shell in the terminal the program was started from, with the
// window closed meanwhile (Redraw::Window).
[[nodiscard]] FileOutcome RunShell();
