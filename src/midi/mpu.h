#pragma once
// The five port operations of the MIDI interface, all polled.
#include <cstdint>

constexpr int kMpuTimeoutCount = 60000;  // status reads per wait
constexpr uint8_t kMpuEnterUart = 0x3F;
constexpr uint8_t kMpuReset = 0xFF;
constexpr uint8_t kMpuAcknowledge = 0xFE;
constexpr uint8_t kMpuNothing = 255;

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

void ResetMpuLinkForTests();
