#pragma once
// The two ports of an MPU-401 style MIDI interface in UART mode: data (read a
// received byte, write a byte to send) and status/command. Backends: the
// built-in virtual instrument, real MIDI ports, a silent interface, and
// scripted ports in tests.
#include <cstdint>

constexpr uint8_t kMpuStatusInputEmpty = 0x80;  // bit 7: 1 = nothing waiting
constexpr uint8_t kMpuStatusOutputBusy = 0x40;  // bit 6: 1 = cannot take a byte

struct MpuPortBackend {
  const char* name;
  uint8_t (*readStatus)();
  uint8_t (*readData)();
  void (*writeData)(uint8_t byte);
  void (*writeCommand)(uint8_t command);
  // True while a received byte waits to be read; never waits. A byte that
  // is yet to arrive (paced) does not count: the port sets a host timer for
  // it, or the wait would spin until it came.
  bool (*inputPending)();
  // Blocks for up to `microseconds`, returning early when the status bits
  // under `mask` may have cleared (a byte arrived). Null for ports that are
  // never slow (scripted ports in tests): a wait on them does not sleep.
  void (*await)(uint8_t mask, int microseconds) = nullptr;
};

void SetMpuPort(const MpuPortBackend* port);  // nullptr: the silent interface
const MpuPortBackend* GetMpuPort();

uint8_t MpuReadStatusPort();
uint8_t MpuReadDataPort();
void MpuWriteDataPort(uint8_t byte);
void MpuWriteCommandPort(uint8_t command);
bool MpuPortInputPending();
void MpuPortAwait(uint8_t mask, int microseconds);

// One interface made of two: MIDI in (received bytes, their status and
// waits) from `in`, MIDI out (written bytes and the busy bit) to `out`
// (a real keyboard playing the built-in instrument). Commands go to both;
// the answers of `out` are taken and dropped, `in` answers. Installs it.
void SetMpuPortPair(const MpuPortBackend* in, const MpuPortBackend* out);
extern const MpuPortBackend kPairedPort;

// An interface that never shows itself ready and never answers.
extern const MpuPortBackend kSilentPort;
