#include "app/real_ports.h"

#include "instrument/virtual_instrument.h"
#include "platform/host.h"
#include "platform/mpu_port.h"
#include "platform/rtmidi/rtmidi_port.h"

namespace {

// A real MIDI in with the built-in instrument as MIDI out: input and its
// status bit from the ports, output and its status bit from the instrument.
uint8_t MixedStatus() {
  return static_cast<uint8_t>((kRtMidiPort.readStatus() & kMpuStatusInputEmpty) |
                              (kVirtualInstrumentPort.readStatus() & kMpuStatusOutputBusy));
}
void MixedCommand(uint8_t command) {
  kVirtualInstrumentPort.writeCommand(command);
  kRtMidiPort.writeCommand(command);  // its answer is the one read
}
void MixedAwait(uint8_t mask, int microseconds) {
  const MpuPortBackend& port = mask & kMpuStatusOutputBusy ? kVirtualInstrumentPort : kRtMidiPort;
  if (port.await) port.await(mask, microseconds);
}
uint8_t MixedRead() {
  return kRtMidiPort.readData();
}
void MixedWrite(uint8_t byte) {
  kVirtualInstrumentPort.writeData(byte);
}
bool MixedPending() {
  return kRtMidiPort.inputPending();
}
const MpuPortBackend kMixedPort = {"midi in, built-in instrument out",
                                   MixedStatus,
                                   MixedRead,
                                   MixedWrite,
                                   MixedCommand,
                                   MixedPending,
                                   MixedAwait};

bool ListPorts(std::vector<std::string>& ins, std::vector<std::string>& outs) {
  return ListMidiPortNames(ins, outs);
}

bool ConnectPorts(const std::string& in, const std::string& out) {
  const bool builtIn = out == kBuiltInOutput;
  if (builtIn && in.empty()) {
    CloseMidiPorts();
    InstallVirtualInstrument();
    return true;
  }
  if (!SwitchMidiPorts({in, builtIn ? "" : out, false})) return false;
  // The instrument's own MIDI out (its bulk dump) has nowhere to go now.
  SetMpuPort(builtIn ? &kMixedPort : &kRtMidiPort);
  SetHostInstrumentKeyHandler(nullptr);
  return true;
}

}  // namespace

const MidiPortService kRealMidiPorts = {ListPorts, ConnectPorts};
