// Placeholder until the file commands land.
#include "files/file_menu.h"

void FileMenu(bool& quitRequested) { quitRequested = false; }
void EraseFile() {}
void RunShell() {}
