#pragma once
// Driving the file commands as a user does: the File menu, the file
// selector and the dialogs, with the screen read back where they write.
#include <string>
#include <vector>

#include "core/voice_bank.h"
#include "driver/session.h"
#include "driver/temp_dir.h"

inline Bytes DataOf(const VoiceData& v) {
  return Bytes(v.bytes, v.bytes + kVoiceBytes);
}

enum class FileItem { Open, Name, Save, Erase, Import, Export, Shell, Quit };

// Press on "File", drag to the item, release there.
void ChooseFileItem(Session& s, FileItem item);
// Press on "File" and release at (x, y).
void ReleaseFileMenuAt(Session& s, int x, int y);

// The file selector.
void TypeName(Session& s, const std::string& name);  // replaces the name field's text
void AcceptSelector(Session& s);
void CancelSelector(Session& s);
void PickFileRow(Session& s, int row);  // rows 1 to 8
void PickDirRow(Session& s, int row);
void ClickFilesUp(Session& s);
void ClickFilesDown(Session& s);
void ClickDirsUp(Session& s);
void ClickDirsDown(Session& s);
std::vector<std::string> FileRowsShown();  // the texts of the 8 rows, blanks trimmed
std::vector<std::string> DirRowsShown();
std::string NameFieldShown();
bool SelectorOpen();

// A command that asks for a name: the menu item, the name typed, accepted.
void RunWithName(Session& s, FileItem item, const std::string& name);

// Dialogs.
bool ShowsMessage(const std::string& text);  // a message of up to 32 characters
bool ShowsMessage(const std::string& first, const std::string& second);  // on two lines
void PressOk(Session& s);                                                // MessageBox
void ConfirmOk(Session& s);
void ConfirmCancel(Session& s);
void ChooseImportFrom(Session& s, bool file);  // FileSynthBox: File or Synth

// True when the text stands at (x, y).
bool ShowsText(int x, int y, const std::string& text);

// The bank header's text as the main screen shows it.
std::string HeaderShown(int bank);
// The names of a bank's rows as the main screen shows them.
std::vector<std::string> RowsShown(int bank);
