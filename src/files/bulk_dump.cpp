#include "files/bulk_dump.h"

#include "midi/audition_note.h"
#include "midi/mpu.h"
#include "midi/voice_dump_codec.h"
#include "platform/host.h"
#include "platform/surface.h"
#include "ui/dialogs.h"
#include "ui/mouse.h"
#include "ui/popup.h"

namespace {

constexpr char kReceivedName[] = "Recieved Sound !";
constexpr uint8_t kBulkDumpVoices = 5;

struct WaitBoxText {
  int16_t x, y;
  const char* text;
};
constexpr WaitBoxText kWaitBoxTexts[] = {
    {205, 230, "Ready for Memory Bulk Dump !"},
    {225, 260, "Press any key to cancel"},
};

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

}  // namespace

bool ReceiveVoiceDump(uint8_t voiceNumber, VoiceData& voice) {
  VoiceDumpSource source = {NextFromInterface, nullptr};
  for (;;) {
    if (ReadVoiceDump(source, voiceNumber, voice)) return true;
    if (KeyWaiting()) return false;
  }
}

BulkDumpCount ReceiveBulkDump() {
  MpuFlushInput();
  MouseHide();
  OpenPopup(kDialogBox);
  for (const WaitBoxText& t : kWaitBoxTexts) OutTextXY(t.x, t.y, t.text);
  MouseShow();
  BulkDumpCount count = {0, 0};
  for (uint8_t v = 0; v < kBulkDumpVoices; ++v) {
    VoiceData voice;
    if (!ReceiveVoiceDump(v, voice) || KeyWaiting()) break;  // a key ends the dump
    ++count.received;
    if (AppendVoice(CurrentBank(), voice, kReceivedName))
      ++count.added;  // a full bank takes nothing
  }
  ClosePopup();
  while (KeyWaiting()) ReadKey();
  return count;
}
