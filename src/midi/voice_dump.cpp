#include "midi/voice_dump.h"

#include "midi/audition_note.h"
#include "midi/mpu.h"
#include "platform/file_services.h"
#include "platform/host.h"

namespace {

// The next byte at MIDI in; false as soon as a key is waiting. The mouse
// does nothing here, but its states are taken so that they do not keep the
// wait awake. The audition note still ends on time (the thru does not run:
// the bytes are the dump's).
bool NextFromInterface(void*, uint8_t& byte) {
  for (;;) {
    PollAuditionNote();
    if (KeyWaiting()) return false;
    if (MpuTakeByte(byte)) return true;
    uint16_t buttons;
    int16_t x, y;
    HostReadMouse(buttons, x, y);
    HostIdleWait();
  }
}

struct FileSource {
  TextFile* file;
  bool ended;
};

// Only the physical end of a file gives an attempt up.
bool NextFromFile(void* context, uint8_t& byte) {
  auto& source = *static_cast<FileSource*>(context);
  if (TextFileAtEnd(source.file)) {
    source.ended = true;
    return false;
  }
  byte = ReadFileByte(source.file);
  return true;
}

}  // namespace

void SendVoiceDump(const VoiceData& voice, uint8_t voiceNumber) {
  MpuFlushInput();
  uint8_t message[kVoiceDumpBytes];
  BuildVoiceDump(voice, voiceNumber, message);
  for (uint8_t b : message) MpuWriteData(b);
}

bool ReceiveVoiceDump(uint8_t voiceNumber, VoiceData& voice) {
  VoiceDumpSource source = {NextFromInterface, nullptr};
  for (;;) {
    if (ReadVoiceDump(source, voiceNumber, voice)) return true;
    if (KeyWaiting()) return false;
  }
}

uint8_t ReadFileByte(TextFile* file) {
  return ReadTextChar(file);
}

bool ParseVoiceDump(TextFile* file, VoiceData& voice) {
  FileSource from = {file, false};
  VoiceDumpSource source = {NextFromFile, &from};
  while (!ReadVoiceDump(source, kAnyVoiceNumber, voice))
    if (from.ended) return false;
  return true;
}
