#pragma once
// The voices of a voice file's bytes, as --render, --mutate, --evolve and
// the library's scan read a file: a bank file as Open loads it, any other
// file as the valid single-voice messages among its bytes. Bytes in, voices
// out; reading the file is the caller's.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/voice_data.h"

// What a file's bytes hold. None: no voice (a bank without a whole record,
// or no valid message); SysEx: messages and nothing else; Mixed: messages
// among other bytes.
enum class VoiceFileKind : uint8_t { None, Bank, SysEx, Mixed };

struct FileVoice {
  uint16_t slot;   // from 1, in the file's order
  VoiceName name;  // a bank's record name; a message carries none (empty)
  VoiceData data;
};

struct FileVoices {
  VoiceFileKind kind = VoiceFileKind::None;
  std::vector<FileVoice> voices;
  size_t leftOut = 0;  // a bank: its whole records past the kSlotCount it loads
};

// bank: the file's name is a bank file's (HasBankFileSuffix); its first
// kSlotCount whole records are its voices. Else every valid message, in order.
FileVoices ReadVoicesOfBytes(const uint8_t* bytes, size_t size, bool bank);
