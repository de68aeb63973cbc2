#include "app/real_ports.h"

#include "instrument/virtual_instrument.h"
#include "platform/host.h"
#include "platform/mpu_port.h"
#include "platform/rtmidi/rtmidi_port.h"

namespace {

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
  // A real MIDI in with the built-in instrument as MIDI out; the
  // instrument's own MIDI out (its bulk dump) has nowhere to go then.
  if (builtIn)
    SetMpuPortPair(&kRtMidiPort, &kVirtualInstrumentPort);
  else
    SetMpuPort(&kRtMidiPort);
  SetHostInstrumentKeyHandler(nullptr);
  return true;
}

}  // namespace

const MidiPortService kRealMidiPorts = {ListPorts, ConnectPorts};
