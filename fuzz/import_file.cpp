// Importing voices from a file of any bytes: the voices appended must be
// what the parse of the file format gives (a model of it is written here
// from the format alone), the bank never holds more than 16, and the edit
// buffer is left as it was.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "files/voice_file.h"
#include "fuzz/fuzz_program.h"

namespace {

std::string gPath;

// The file, byte by byte to its physical end.
struct ModelFile {
  const uint8_t* data;
  size_t size, pos;
  // The next byte that is not a real-time byte (F8 to FF); -1 at the end.
  int Next() {
    while (pos < size && data[pos] >= 0xF8) ++pos;
    return pos < size ? data[pos++] : -1;
  }
  bool AtEnd() const { return pos >= size; }
};

// One attempt as the message format and MIDI give it: the first byte must
// be F0; after it, an F0 ends the attempt and starts the next, any other
// status byte where a data byte is due, or a byte that does not fit, ends it
// and is gone.
bool ModelAttempt(ModelFile& f, uint8_t buffer[32]) {
  static constexpr uint8_t kHeader[] = {0xF0, 0x43, 0x76, 0x00};
  int m[72];
  if ((m[0] = f.Next()) != 0xF0) return false;
  for (int i = 1; i < 72; ++i) {
    m[i] = f.Next();
    if (m[i] < 0) return false;
    if (m[i] == 0xF0) {
      --f.pos;  // read again by the next attempt
      return false;
    }
    if (m[i] >= 0x80 && !(i == 71 && m[i] == 0xF7)) return false;
    if (i < 4 && m[i] != kHeader[i]) return false;
  }
  unsigned sum = 0;
  for (int i = 4; i < 70; ++i) sum += static_cast<unsigned>(m[i]);
  if (m[70] != static_cast<int>((256 - sum % 256) & 0x7F) || m[71] != 0xF7) return false;
  // Only a valid message gives a voice.
  for (int k = 0; k < 32; ++k) buffer[k] = static_cast<uint8_t>(m[6 + 2 * k] * 16 + m[7 + 2 * k]);
  return true;
}

// The number of messages found, and the voices of the first 16.
int ModelImport(const uint8_t* data, size_t size, uint8_t voices[16][32]) {
  ModelFile f{data, size, 0};
  int found = 0;
  do {
    bool atEnd = false;
    uint8_t scratch[32];
    for (;;) {
      if (ModelAttempt(f, found < 16 ? voices[found] : scratch)) break;
      if (f.AtEnd()) {
        atEnd = true;
        break;
      }
    }
    if (!atEnd) ++found;
  } while (!f.AtEnd());
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static char dir[] = "/tmp/tavrel-fuzz-import-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  gPath = std::string(dir) + "/voices.syx";
  std::atexit([] {
    std::remove(gPath.c_str());
    rmdir(dir);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetProgramForFuzzing();
  FeedFuzzPort(nullptr, 0);
  // The first byte: how many voices the bank holds already.
  const int before = data[0] % (kSlotCount + 1);
  for (int i = 0; i < before; ++i) AppendVoice(1, VoiceData{}, "Already here");
  const uint8_t* file = data + 1;
  const size_t fileSize = size - 1;
  FILE* out = std::fopen(gPath.c_str(), "wb");
  if (!out || std::fwrite(file, 1, fileSize, out) != fileSize || std::fclose(out) != 0)
    std::abort();

  uint8_t start[32];
  std::memcpy(start, &VoiceByte(EditBuffer(), 1), 32);
  const int found = ImportVoicesFromFile(gPath);

  uint8_t model[16][32];
  const int expected = ModelImport(file, fileSize, model);
  const Bank& bank = BankAt(1);
  const int wantCount = before + expected < kSlotCount ? before + expected : kSlotCount;
  if (found != expected || bank.count != wantCount) std::abort();
  for (int s = before + 1; s <= bank.count; ++s)
    if (SlotAt(1, s).name.View() != "Inported Sound !" ||
        std::memcmp(SlotAt(1, s).data.bytes, model[s - before - 1], 32) != 0)
      std::abort();
  if (std::memcmp(&VoiceByte(EditBuffer(), 1), start, 32) != 0) std::abort();
  return 0;
}
