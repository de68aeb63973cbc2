#pragma once
// The two ports of an MPU-401 style MIDI interface in UART mode: data (read a
// received byte, write a byte to send) and status/command. Backends: the
// built-in virtual instrument, real MIDI ports, and scripted ports for tests.
#include <cstdint>

constexpr uint8_t kMpuStatusInputEmpty = 0x80;  // bit 7: 1 = nothing waiting
constexpr uint8_t kMpuStatusOutputBusy = 0x40;  // bit 6: 1 = cannot take a byte

struct MpuPortBackend {
  const char* name;
  uint8_t (*readStatus)();
  uint8_t (*readData)();
  void (*writeData)(uint8_t byte);
  void (*writeCommand)(uint8_t command);
  // True while a received byte waits or is about to arrive; never waits.
  bool (*inputPending)();
};

void SetMpuPort(const MpuPortBackend* port);
const MpuPortBackend* GetMpuPort();

uint8_t MpuReadStatusPort();
uint8_t MpuReadDataPort();
void MpuWriteDataPort(uint8_t byte);
void MpuWriteCommandPort(uint8_t command);
bool MpuPortInputPending();

// A quiet interface that acknowledges every command but 0xFF and takes every
// byte: the stand-in until a real interface is chosen.
extern const MpuPortBackend kAcknowledgingPort;
void ResetAcknowledgingPort();
