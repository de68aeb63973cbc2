// Importing voices from a file of any bytes: the voices appended, and the
// edit buffer afterwards, must be what the parse of the file format gives
// (a model of it is written here from the format alone), and the bank never
// holds more than 16.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "files/voice_file.h"
#include "fuzz/fuzz_program.h"

namespace {

std::string gPath;

// The file: bytes as they stand, 26 at the end (not moving); only the
// physical end is the end.
struct ModelFile {
  const uint8_t* data;
  size_t size, pos;
  uint8_t Read() { return pos < size ? data[pos++] : 26; }
  bool AtEnd() const { return pos >= size; }
};

bool ModelAttempt(ModelFile& f, uint8_t buffer[32]) {
  if (f.Read() != 0xF0 || f.Read() != 0x43 || f.Read() != 0x76 || f.Read() != 0x00) return false;
  const uint8_t hi = f.Read(), lo = f.Read();
  unsigned sum = hi + lo;
  uint8_t voice[32];
  for (int k = 0; k < 32; ++k) {
    const uint8_t h = f.Read(), l = f.Read();
    voice[k] = static_cast<uint8_t>(h * 16 + l);
    sum += h + l;
  }
  const uint8_t checksum = f.Read(), end = f.Read();
  if (checksum != ((256 - sum % 256) & 0x7F) || end != 0xF7) return false;
  std::memcpy(buffer, voice, 32);  // only a valid message reaches the edit buffer
  return true;
}

// The number of messages found, and the buffer after the last valid one.
int ModelImport(const uint8_t* data, size_t size, uint8_t buffer[32]) {
  ModelFile f{data, size, 0};
  int found = 0;
  do {
    bool atEnd = false;
    for (;;) {
      if (ModelAttempt(f, buffer)) break;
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
  for (int i = 0; i < before; ++i) AppendVoice(1, "Already here");
  const uint8_t* file = data + 1;
  const size_t fileSize = size - 1;
  FILE* out = std::fopen(gPath.c_str(), "wb");
  if (!out || std::fwrite(file, 1, fileSize, out) != fileSize || std::fclose(out) != 0)
    std::abort();

  uint8_t start[32];
  std::memcpy(start, &VoiceByte(gEditBuffer, 1), 32);
  const int found = ImportVoicesFromFile(gPath);

  uint8_t model[32];
  std::memcpy(model, start, 32);
  const int expected = ModelImport(file, fileSize, model);
  const Bank& bank = BankAt(1);
  const int wantCount = before + expected < kSlotCount ? before + expected : kSlotCount;
  if (found != expected || bank.count != wantCount) std::abort();
  for (int s = before + 1; s <= bank.count; ++s)
    if (SlotAt(1, s).name.View() != "Inported Sound !") std::abort();
  if (std::memcmp(&VoiceByte(gEditBuffer, 1), model, 32) != 0) std::abort();
  return 0;
}
