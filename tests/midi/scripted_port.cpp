/*
 * Keeps the state of a simulated MPU interface and offers it to the program as a port backend. The
 * program's calls consume input, count down busy reads and append to one log, while tests edit or
 * copy the same state through the functions below. One mutex guards it all.
 */
#include "midi/scripted_port.h"

#include <mutex>

#include "platform/mpu_uart.h"

namespace {

// Recursive because ScriptPort holds it while the edit runs, and an edit may call back into these
// functions.
std::recursive_mutex gMutex;
ScriptedPortState gState;

// Takes no lock itself; the caller must hold gMutex.
void Log(PortAccess access, uint8_t byte) {
  gState.log.push_back({access, byte});
}

uint8_t ReadStatus() {
  std::lock_guard lock(gMutex);
  uint8_t status = 0;
  if (gState.busyReads > 0) {
    --gState.busyReads;
    // A busy read hides the real state, even when input is waiting.
    status = kMpuStatusInputEmpty | kMpuStatusOutputBusy;
  } else {
    if (gState.input.empty()) status |= kMpuStatusInputEmpty;
    if (gState.outputDead) status |= kMpuStatusOutputBusy;
  }
  Log(PortAccess::kStatus, status);
  return status;
}

uint8_t ReadData() {
  std::lock_guard lock(gMutex);
  uint8_t byte = 0xFF;
  if (!gState.input.empty()) {
    byte = gState.input.front();
    gState.input.pop_front();
  }
  Log(PortAccess::kReadData, byte);
  gState.busyReads = gState.busyAfterAccess;
  return byte;
}

void WriteData(uint8_t byte) {
  std::lock_guard lock(gMutex);
  Log(PortAccess::kWriteData, byte);
  gState.busyReads = gState.busyAfterAccess;
}

void WriteCommand(uint8_t command) {
  std::lock_guard lock(gMutex);
  Log(PortAccess::kWriteCommand, command);
  // Goes to the back of the queue, so bytes already waiting are read before the acknowledge.
  if (command == kMpuEnterUart && gState.acknowledge) gState.input.push_back(kMpuAcknowledge);
  gState.busyReads = gState.busyAfterAccess;
}

bool InputPending() {
  std::lock_guard lock(gMutex);
  // Neither logged nor affected by busyReads.
  return !gState.input.empty();
}

}  // namespace

const MpuPortBackend kScriptedPort = {"scripted",   ReadStatus,   ReadData, WriteData,
                                      WriteCommand, InputPending, nullptr};

void ResetScriptedPort() {
  std::lock_guard lock(gMutex);
  gState = {};
}

void ScriptPort(void (*edit)(ScriptedPortState& state, void* context), void* context) {
  std::lock_guard lock(gMutex);
  edit(gState, context);
}

ScriptedPortState ScriptedPortSnapshot() {
  std::lock_guard lock(gMutex);
  // Returned by value, so the caller can examine it without the lock.
  return gState;
}

void ScriptInput(const std::vector<uint8_t>& bytes) {
  EditScriptedPort(
      [&](ScriptedPortState& s) { s.input.insert(s.input.end(), bytes.begin(), bytes.end()); });
}

namespace {

std::vector<uint8_t> Logged(PortAccess access) {
  std::lock_guard lock(gMutex);
  std::vector<uint8_t> bytes;
  for (const PortEvent& e : gState.log)
    if (e.access == access) bytes.push_back(e.byte);
  return bytes;
}

}  // namespace

std::vector<uint8_t> ScriptedWrites() {
  return Logged(PortAccess::kWriteData);
}
std::vector<uint8_t> ScriptedCommands() {
  return Logged(PortAccess::kWriteCommand);
}
int ScriptedStatusReads() {
  return static_cast<int>(Logged(PortAccess::kStatus).size());
}
