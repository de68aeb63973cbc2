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
void MpuWriteData(uint8_t byte);
void MpuWriteCommand(uint8_t command);
