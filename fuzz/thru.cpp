// MIDI in through the thru with its keyboard split: any byte stream, polled
// as the waits of the program poll it, must come out exactly as
// the thru's table says (checked against a model of the table written here
// independently), and the state must stay one of its five values.
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_port.h"
#include "midi/split_thru.h"

namespace {

// The thru's table, byte by byte: note ons and note offs of channels 2 to
// 10 are moved by their note number, to channel 2 below middle C and to
// channel 3 from it, each moved message after an active-sensing byte.
constexpr int kPass = 0, kOnNote = 1, kOnVelocity = 2, kOffNote = 3, kOffVelocity = 4;

std::vector<uint8_t> ModelThru(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  int state = kPass;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if (b == 0xFF) {
      // A received 255 reads as "nothing waiting": the byte is dropped.
    } else if (b == 0xFD || b == 0xFE) {
      out.push_back(b);
    } else if (b >= 0x91 && b <= 0x99) {
      out.push_back(0xFE), state = kOnNote;
    } else if (b >= 0x81 && b <= 0x89) {
      out.push_back(0xFE), state = kOffNote;
    } else if (b >= 0x80) {
      out.push_back(b), state = kPass;
    } else if (state == kPass) {
      out.push_back(b);
    } else if (state == kOnNote || state == kOffNote) {
      const uint8_t base = state == kOnNote ? 0x90 : 0x80;
      out.push_back(static_cast<uint8_t>(base + (b < 0x3C ? 1 : 2))), out.push_back(b);
      state = state == kOnNote ? kOnVelocity : kOffVelocity;
    } else {
      out.push_back(b), state = state == kOnVelocity ? kOnNote : kOffNote;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FeedFuzzPort(data, size);
  SetMpuPort(&kFuzzPort);
  ResetSplitThru();
  // As many polls as bytes (each takes what waits, up to its limit), and a
  // few with nothing waiting, which must do nothing.
  for (size_t i = 0; i < size + 3; ++i) {
    SplitThruPoll();
    if (SplitThruState() > kThruOffVelocityDue) std::abort();
  }
  if (gFuzzPort.out != ModelThru(data, size)) std::abort();
  return 0;
}
