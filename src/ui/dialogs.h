#pragma once
// The modal dialog boxes: a message, a question, and File/Synth/Cancel.
#include <cstdint>
#include <string_view>

void MessageBox(std::string_view message);
bool ConfirmBox(std::string_view message);
uint8_t FileSynthBox(std::string_view message);  // 1 File, 2 Synth, 0 Cancel
