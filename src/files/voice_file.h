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

// Waits for the valid message of one voice number from the synthesizer and
// stores it in the edit buffer; gives up as soon as a key is waiting, also
// while no byte arrives. True when the message came.
bool ReceiveVoiceDumpUntilKey(uint8_t voiceNumber);
