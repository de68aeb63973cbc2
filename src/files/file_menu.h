#pragma once
// The File menu and its small commands.

void FileMenu(bool& quitRequested);
void EraseFile();
void RunShell();
