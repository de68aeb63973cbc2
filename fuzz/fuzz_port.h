#pragma once
// A MIDI interface for the fuzz targets: MIDI in is the fuzzer's bytes, one
// at a time; everything written to MIDI out is kept. Always ready, and it
// acknowledges every command but the reset.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "midi/mpu.h"
#include "platform/mpu_port.h"

struct FuzzPortState {
  const uint8_t* input = nullptr;
  size_t size = 0;
  size_t next = 0;
  bool ackDue = false;
  std::vector<uint8_t> out;
};

inline FuzzPortState gFuzzPort;

inline void FeedFuzzPort(const uint8_t* data, size_t size) {
  gFuzzPort.input = data;
  gFuzzPort.size = size;
  gFuzzPort.next = 0;
  gFuzzPort.ackDue = false;
  gFuzzPort.out.clear();
}

inline bool FuzzPortHasInput() {
  return gFuzzPort.ackDue || gFuzzPort.next < gFuzzPort.size;
}

inline const MpuPortBackend kFuzzPort = {
    .name = "fuzz",
    .readStatus = []() -> uint8_t { return FuzzPortHasInput() ? 0 : kMpuStatusInputEmpty; },
    .readData = []() -> uint8_t {
      if (gFuzzPort.ackDue) {
        gFuzzPort.ackDue = false;
        return kMpuAcknowledge;
      }
      return gFuzzPort.next < gFuzzPort.size ? gFuzzPort.input[gFuzzPort.next++] : 0;
    },
    .writeData = [](uint8_t byte) { gFuzzPort.out.push_back(byte); },
    .writeCommand = [](uint8_t command) { gFuzzPort.ackDue = command != kMpuReset; },
    .inputPending = []() { return FuzzPortHasInput(); },
};
