/*
 * Remembers the port service and the names of the ports in use; it opens no port itself.
 */
#include "state/midi_ports.h"

namespace {

struct MidiPortsState {
  const MidiPortService* service = nullptr;
  std::string in;
  std::string out = kBuiltInOutput;
  bool own = false;
};

MidiPortsState gPorts;

}  // namespace

// Keeps the pointer, so the service must outlive its use.
void SetMidiPortService(const MidiPortService* service) {
  gPorts.service = service;
}

const MidiPortService* GetMidiPortService() {
  return gPorts.service;
}

// Only the record changes here; the audition switch is not told.
void NoteMidiPortsInUse(const std::string& in, const std::string& out, bool own) {
  gPorts.in = in;
  gPorts.out = out;
  gPorts.own = own;
}

bool OwnMidiPortsInUse() {
  return gPorts.own;
}

const std::string& MidiInInUse() {
  return gPorts.in;
}

const std::string& MidiOutInUse() {
  return gPorts.out;
}

void ResetMidiPorts() {
  gPorts = MidiPortsState{};
}
