#pragma once
// The MIDI ports as the menus see them: what exists, what is in use, and
// switching while the program runs. The start-up installs the service that
// reaches the real ports; without one only the built-in instrument exists.
#include <string>
#include <vector>

// The built-in instrument's name among the outputs.
constexpr char kBuiltInOutput[] = "Built-in instrument";

struct MidiPortService {
  // The ports that exist now; false when no MIDI system answers.
  bool (*list)(std::vector<std::string>& ins, std::vector<std::string>& outs);
  // Connects these ports by name ("" for none, kBuiltInOutput for the
  // instrument) in place of those in use; false when one cannot be opened,
  // and what was in use stays.
  bool (*connect)(const std::string& in, const std::string& out);
};

void SetMidiPortService(const MidiPortService* service);  // nullptr: none
const MidiPortService* GetMidiPortService();

// The names of the ports in use ("" none), as the start-up or the Ports
// popup opened them; own: the program's own ports, which the options file
// does not keep.
void NoteMidiPortsInUse(const std::string& in, const std::string& out, bool own = false);
bool OwnMidiPortsInUse();
const std::string& MidiInInUse();
const std::string& MidiOutInUse();

void ResetMidiPorts();
