// MIDI in through the thru with its keyboard split: any byte stream, polled
// one byte at a time as the waits of the program do, must come out exactly as
// the thru's table says (checked against a model of the table written here
// independently), and the state must stay one of its three values.
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_port.h"
#include "midi/split_thru.h"

namespace {

// The thru's table, byte by byte.
std::vector<uint8_t> ModelThru(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  int state = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if (b == 0xFF) {
      // MpuPollByte returns 255 for "nothing waiting": the byte is dropped.
    } else if (b == 0xFD || b == 0xFE) {
      out.push_back(b);
    } else if (b >= 0x9A) {
      out.push_back(b), state = 0;
    } else if (b >= 0x91) {
      out.push_back(0xFE), state = 1;
    } else if (b >= 0x80) {
      out.push_back(b), state = 0;
    } else if (state == 0) {
      out.push_back(b);
    } else if (state == 1) {
      out.push_back(b < 0x3C ? 0x91 : 0x92), out.push_back(b), state = 2;
    } else {
      out.push_back(b), state = 1;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FeedFuzzPort(data, size);
  SetMpuPort(&kFuzzPort);
  ResetSplitThru();
  // One poll per byte, and a few with nothing waiting, which must do nothing.
  for (size_t i = 0; i < size + 3; ++i) {
    SplitThruPoll();
    if (SplitThruState() > kThruVelocityDue) std::abort();
  }
  if (gFuzzPort.out != ModelThru(data, size)) std::abort();
  return 0;
}
