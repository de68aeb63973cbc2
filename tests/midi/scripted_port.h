#pragma once
// A port for tests whose every access is logged and whose readiness is
// scripted: so many status reads show it busy (both bits set) before it
// shows its real state. Its waits never sleep.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/mpu_port.h"

extern const MpuPortBackend kScriptedPort;

enum class PortAccess : uint8_t { kStatus, kReadData, kWriteData, kWriteCommand };

struct PortEvent {
  PortAccess access;
  uint8_t byte;  // the status read, the byte read or written
};

struct ScriptedPortState {
  std::deque<uint8_t> input;  // bytes waiting at MIDI in
  int busyReads = 0;          // status reads still to show busy
  int busyAfterAccess = 0;    // busyReads set anew after every data or command access
  bool outputDead = false;    // bit 6 stays 1
  bool acknowledge = true;    // 0x3F queues 0xFE
  std::vector<PortEvent> log;
};

// Locked access from the test thread and the program's thread alike.
void ResetScriptedPort();
void ScriptPort(void (*edit)(ScriptedPortState& state, void* context), void* context);
template <typename F>
void EditScriptedPort(F f) {
  ScriptPort([](ScriptedPortState& s, void* c) { (*static_cast<F*>(c))(s); }, &f);
}
ScriptedPortState ScriptedPortSnapshot();

void ScriptInput(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ScriptedWrites();    // data bytes written, in order
std::vector<uint8_t> ScriptedCommands();  // command bytes written
int ScriptedStatusReads();
