/*
 * Writes a voice to the MPU port as one dump message, and finds the next valid dump in an open
 * file by letting the codec pull the file's bytes.
 */
#include "midi/voice_dump.h"

#include "midi/mpu.h"
#include "platform/file_services.h"

namespace {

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

uint8_t ReadFileByte(TextFile* file) {
  return ReadTextChar(file);
}

bool ParseVoiceDump(TextFile* file, VoiceData& voice) {
  // One source serves every attempt, because it may hold the F0 that ended the last one and starts
  // the next.
  FileSource from = {file, false};
  VoiceDumpSource source = {NextFromFile, &from};
  while (!ReadVoiceDump(source, kAnyVoiceNumber, voice))
    if (from.ended) return false;
  return true;
}
