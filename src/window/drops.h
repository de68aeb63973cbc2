#pragma once
// Files dropped on the main screen: a bank file opens in the bank under the
// pointer (or the current one), any other file's voice messages are
// imported into it; a folder is added to the voice library (and scanned) as
// Library > Folders adds one, that page then shown.
#include <cstdint>
#include <string>

void OpenDroppedFile(const std::string& path, int16_t x, int16_t y);
