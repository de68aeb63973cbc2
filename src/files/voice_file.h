#pragma once
// Single voices: export of the edit buffer to a "*.SYX" file, and import into
// the current bank from such a file or from a memory bulk dump.
#include <cstdint>
#include <string_view>

#include "files/file_commands.h"
#include "platform/file_services.h"

void ExportVoice();
[[nodiscard]] FileOutcome ImportVoices();

// Appends a voice for every valid message in the file to the current bank
// (as far as it has room). Returns the number of messages found, or -1 when
// the file cannot be opened.
int ImportVoicesFromFile(std::string_view name);
int ImportVoicesFromFile(const DiskPath& path);
