#pragma once
// The text console, used once graphics is closed.
#include <string_view>

void ConsoleClear();  // clears the terminal only when output is a terminal
void ConsoleWrite(std::string_view text);
void ConsoleEndLine();
