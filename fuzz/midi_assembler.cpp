// The assembler that turns the bytes the program writes to MIDI out into
// whole messages for a MIDI port: for any byte stream, the messages must be
// those a receiver's parse of the stream gives (running status, system
// exclusive in pieces of at most 1,024 bytes, real-time bytes standing
// anywhere, also inside a system exclusive, which they do not interrupt).
// The reference parse is written here on its own.
#include "platform/midi_assembler.h"

#include <cstdlib>
#include <vector>

namespace {

using Message = std::vector<uint8_t>;

int DataBytes(uint8_t status) {
  if (status < 0xF0) return (status >> 4) == 0xC || (status >> 4) == 0xD ? 1 : 2;
  if (status == 0xF1 || status == 0xF3) return 1;
  if (status == 0xF2) return 2;
  return 0;
}

std::vector<Message> Reference(const uint8_t* data, size_t size) {
  std::vector<Message> out;
  Message sysex;
  bool inSysex = false;
  uint8_t running = 0;  // the status data bytes belong to
  Message pending;
  auto flushSysex = [&] {
    if (!sysex.empty()) out.push_back(sysex);
    sysex.clear();
    inSysex = false;
  };
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if (b >= 0xF8) {
      out.push_back({b});
      continue;
    }
    if (inSysex && (b < 0x80 || b == 0xF7)) {
      if (sysex.size() == kMidiAssemblerSysexMax) {
        out.push_back(sysex);
        sysex.clear();
      }
      sysex.push_back(b);
      if (b == 0xF7) flushSysex();
      continue;
    }
    if (inSysex) flushSysex();  // another status byte cuts it short
    if (b == 0xF0) {
      running = 0;
      inSysex = true;
      sysex = {b};
    } else if (b >= 0x80) {
      running = b;
      pending = {b};
      if (DataBytes(b) == 0) {
        if (b != 0xF7) out.push_back(pending);
        running = 0;
      }
    } else if (running) {
      pending.push_back(b);
      if (static_cast<int>(pending.size()) == 1 + DataBytes(running)) {
        out.push_back(pending);
        pending = {running};
        if (running >= 0xF0) running = 0;
      }
    }
  }
  return out;
}

void Collect(const uint8_t* bytes, int count, void* context) {
  if (count <= 0 || count > kMidiAssemblerSysexMax) std::abort();
  static_cast<std::vector<Message>*>(context)->emplace_back(bytes, bytes + count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MidiAssembler assembler;
  ResetMidiAssembler(assembler);
  std::vector<Message> messages;
  for (size_t i = 0; i < size; ++i) AssembleMidiByte(assembler, data[i], Collect, &messages);
  if (messages != Reference(data, size)) std::abort();
  return 0;
}
