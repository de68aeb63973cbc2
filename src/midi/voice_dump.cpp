#include "midi/voice_dump.h"

#include "midi/mpu.h"
#include "platform/file_services.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace {

// The next byte at MIDI in; false as soon as a key is waiting. The mouse
// does nothing here, but its states are taken so that they do not keep the
// wait awake.
bool NextFromInterface(void*, uint8_t& byte) {
  for (;;) {
    if (KeyWaiting()) return false;
    if (MpuTakeByte(byte)) return true;
    uint16_t ax = kMouseRead, bx = 0, cx = 0, dx = 0;
    MouseCall(ax, bx, cx, dx);
    HostIdleWait();
  }
}

// A file never gives up: past its end it reads 26.
bool NextFromFile(void* file, uint8_t& byte) {
  byte = ReadFileByte(static_cast<TextFile*>(file));
  return true;
}

}  // namespace

void SendVoiceDump(uint8_t voiceNumber) {
  MpuFlushInput();
  uint8_t message[kVoiceDumpBytes];
  BuildVoiceDump(gEditBuffer, voiceNumber, message);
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
  VoiceDumpSource source = {NextFromFile, file};
  while (!ReadVoiceDump(source, kAnyVoiceNumber, voice))
    if (TextFileAtEnd(file)) return false;
  return true;
}
