#pragma once
// The port operations of the MIDI interface, all polled.
// The commands and answers are the UART front's.
#include <cstdint>

#include "platform/mpu_uart.h"

constexpr int kMpuTimeoutCount = 60000;        // status reads per wait
constexpr uint8_t kMpuNothing = kMpuIdleData;  // what a read gives when no byte came

void MpuFlushInput();
uint8_t MpuPollByte();
uint8_t MpuReadByte();
// One status read and, when a byte is waiting, one data read: unlike
// MpuPollByte this tells a received 255 from nothing waiting.
bool MpuTakeByte(uint8_t& byte);
void MpuWriteData(uint8_t byte);
void MpuWriteCommand(uint8_t command);

// While the screen is up a time-out does not end the program (the user would
// lose every unsaved bank): the link is marked failed, output is dropped
// until the interface shows itself ready again, and the main loop tells the
// user at the start of its next pass. A failed read returns kMpuNothing.
// Before graphics is started and after it is closed, a time-out is
// FatalError 3.
bool MpuLinkFailed();
// True once for every time-out the user has not been told about yet.
bool MpuTakeTimeoutReport();

// What the interface's users hear of it, each through one hook the program
// installs: every byte MpuWriteData sends (the notes left sounding follow
// them), and every MpuFlushInput (the thru forgets a note in flight, whose
// bytes were thrown away). Null members: nobody hears.
struct MpuHooks {
  void (*sentByte)(uint8_t byte);
  void (*inputFlushed)();
};
void SetMpuHooks(const MpuHooks& hooks);

// A link that has not failed; the hooks stay.
void ResetMpuLink();
