// MIDI in during a bulk dump, taken through the File menu's Import from the
// synthesizer, with the user pressing a key at any point of the stream (the
// fuzzer picks it; the key comes at the latest when the stream runs dry, as
// a user would give up). The voices added must be those of the messages for
// voice numbers 0 to 4, in order, that arrived whole before the key, as a
// model of the receive written here from the message format says; the edit
// buffer must be left as it was; and the program must end the wait.
#include <cstdlib>
#include <cstring>

#include "files/voice_file.h"
#include "fuzz/fuzz_program.h"
#include "window/main_loop.h"

namespace {

struct DumpStream {
  const uint8_t* data;
  size_t cut;  // the key comes when the program asks for the byte at cut
  size_t pos;
  bool keyGiven;
};
DumpStream gStream;

// The dump starts once the wait box is up and the click that chose Synth was
// taken: before that, MIDI in would go to the thru, and the wait begins by
// throwing away what came earlier.
bool DumpRunning() {
  return PopupOpen() && !MouseInputPending();
}

bool StreamHasByte() {
  if (!DumpRunning()) return false;
  if (gStream.pos < gStream.cut) return true;
  if (!gStream.keyGiven) {
    gStream.keyGiven = true;
    PushKeyCode('x');
  }
  return false;
}

const MpuPortBackend kDumpPort = {
    .name = "fuzz bulk dump",
    .readStatus = []() -> uint8_t {
      if (gFuzzPort.ackDue) return 0;
      return StreamHasByte() ? 0 : kMpuStatusInputEmpty;
    },
    .readData = []() -> uint8_t {
      if (gFuzzPort.ackDue) {
        gFuzzPort.ackDue = false;
        return kMpuAcknowledge;
      }
      return StreamHasByte() ? gStream.data[gStream.pos++] : 0;
    },
    .writeData = [](uint8_t byte) { gFuzzPort.out.push_back(byte); },
    .writeCommand = [](uint8_t command) { gFuzzPort.ackDue = command != kMpuReset; },
    .inputPending = []() { return gFuzzPort.ackDue || StreamHasByte(); },
};

// The receive as the message format and MIDI give it: attempts one after
// the other. A real-time byte (F8 to FF) is skipped wherever it stands. The
// first byte must be F0. After it, an F0 ends the attempt and starts the
// next; any other status byte where a data byte is due, or a byte that does
// not fit, ends it and is gone.
struct ModelDump {
  const uint8_t* data;
  size_t cut, pos = 0;
  bool key = false;
  uint8_t buffer[32];
  uint8_t added[5][32];  // the voices of the messages taken
  // The next byte that is not real time; false once the key came.
  bool Next(uint8_t& b) {
    for (;;) {
      if (key) return false;
      if (pos >= cut) {
        key = true;
        return false;
      }
      b = data[pos++];
      if (b < 0xF8) return true;
    }
  }
  // Byte i (1 to 71) of a message; false where it ends the attempt.
  bool Body(uint8_t& b, int i) {
    if (!Next(b)) return false;
    if (b == 0xF0) {
      --pos;  // read again by the next attempt
      return false;
    }
    return b < 0x80 || (i == 71 && b == 0xF7);
  }
  bool Attempt(uint8_t n) {
    static constexpr uint8_t kHeader[] = {0xF0, 0x43, 0x76, 0x00};
    uint8_t m[72];
    if (!Next(m[0]) || m[0] != 0xF0) return false;
    for (int i = 1; i < 72; ++i) {
      if (!Body(m[i], i)) return false;
      if (i < 4 && m[i] != kHeader[i]) return false;
      if (i == 5 && m[4] * 16 + m[5] != n) return false;
    }
    unsigned sum = 0;
    for (int i = 4; i < 70; ++i) sum += m[i];
    if (m[70] != ((256 - sum % 256) & 0x7F) || m[71] != 0xF7) return false;
    for (int k = 0; k < 32; ++k) buffer[k] = static_cast<uint8_t>(m[6 + 2 * k] * 16 + m[7 + 2 * k]);
    return true;
  }
  int Run() {
    int count = 0;
    for (uint8_t v = 0; v < 5; ++v) {
      bool ok = false;
      for (;;) {
        if ((ok = Attempt(v))) break;
        if (key) break;
      }
      if (ok && !key) std::memcpy(added[count++], buffer, 32);
    }
    return count;
  }
};

HostBackend gStrictHost;
void WaitOrFail(int timeoutMs) {
  if (!MouseInputPending() && !KeyInputPending() && !kDumpPort.inputPending()) {
    std::fprintf(stderr, "the program waits for input that will not come\n");
    std::abort();
  }
  kHeadlessHost.waitForInput(timeoutMs);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gStrictHost = kHeadlessHost;
  gStrictHost.waitForInput = WaitOrFail;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  ResetProgramForFuzzing();
  FeedFuzzPort(nullptr, 0);
  SetMpuPort(&kDumpPort);
  SetHostBackend(&gStrictHost);
  HostOpenWindow();
  // Byte 0: voices already in the bank; bytes 1 and 2: where the key comes.
  const int before = data[0] % (kSlotCount + 1);
  for (int i = 0; i < before; ++i) AppendVoice(1, VoiceData{}, "Already here");
  const uint8_t* stream = data + 3;
  const size_t length = size - 3;
  const size_t keyAt = static_cast<size_t>(data[1] | data[2] << 8);
  gStream = {stream, keyAt < length ? keyAt : length, 0, false};

  uint8_t start[32];
  std::memcpy(start, &VoiceByte(EditBuffer(), 1), 32);
  PushMouseState(0, 317, 268);
  PushMouseState(1, 317, 268);  // "Synth"; the release is never needed
  const FileOutcome outcome = ImportVoices();
  // A key that came while the wait was on is read by it; one asked for
  // later (the thru reads on while a notice shows) is not the wait's.
  const bool keyDuringTheWait = gStream.keyGiven;
  ShowFileOutcome(outcome);
  ResetMouseDriver();

  ModelDump model{stream, gStream.cut, 0, false, {}, {}};
  const int added = model.Run();
  const int want = before + added < kSlotCount ? before + added : kSlotCount;
  const Bank& bank = BankAt(1);
  if (bank.count != want) std::abort();
  for (int s = before + 1; s <= bank.count; ++s)
    if (SlotAt(1, s).name.View() != "Recieved Sound !" ||
        std::memcmp(SlotAt(1, s).data.bytes, model.added[s - before - 1], 32) != 0)
      std::abort();
  if (std::memcmp(&VoiceByte(EditBuffer(), 1), start, 32) != 0) std::abort();
  if (keyDuringTheWait && KeyWaiting()) std::abort();  // the wait reads the key it was ended by
  return 0;
}
