// run() allocates nothing: this program's malloc family counts the calls
// made while run() runs (the plug-in's module takes the program's malloc,
// operator new included), through notes, program changes, voice messages,
// field edits by port and by patch:Set, the fields told to the host, and a
// bank's arrival from the worker.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "files/bank_records.h"
#include "plugin/lv2_host.h"
#include "plugin/plugin_core.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {
std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};
void Count() {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1);
}
}  // namespace

extern "C" {
void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  Count();
  return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  Count();
  *out = __libc_memalign(alignment, size);
  return *out ? 0 : 12;
}
void* aligned_alloc(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
void free(void* p) {
  Count();
  __libc_free(p);
}
}

namespace {

int CountedRun(Lv2Host& host, int frames, const std::vector<HostEvent>& events) {
  PrepareLv2Block(host, frames, events);
  gAllocations = 0;
  gCounting = true;
  RunLv2Block(host, frames);
  gCounting = false;
  const int counted = gAllocations;
  WorkLv2Host(host);  // the worker's and the response's own work is not run()'s
  return counted;
}

TEST(PluginRun, AllocatesNothing) {
  Lv2HostHandle host = MakeLv2Host();
  ASSERT_TRUE(host);
  // The hook sees an allocation made while counting.
  gCounting = true;
  void* probe = std::malloc(16);
  gCounting = false;
  std::free(probe);
  ASSERT_GT(gAllocations.load(), 0);

  const std::string path = ::testing::TempDir() + "tavrel-alloc-bank.480";
  {
    std::vector<uint8_t> bytes(kBankRecordBytes * 3);
    for (int i = 0; i < 3; ++i) {
      VoiceSlot slot{};
      slot.data.bytes[2] = static_cast<uint8_t>(i);
      BuildBankRecord(slot, bytes.data() + i * kBankRecordBytes);
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  VoiceData voice{};
  voice.bytes[3] = 10;
  struct Step {
    const char* what;
    std::vector<HostEvent> events;
  } steps[] = {
      {"notes",
       {{0, NoteOn(0, 60, 100), {}}, {10, NoteOn(0, 64, 100), {}}, {20, NoteOff(0, 60), {}}}},
      {"a program of the bank", {{0, ProgramChange(0, 7), {}}, {1, NoteOn(0, 62, 90), {}}}},
      {"a voice message", {{5, VoiceMessage(voice, 1), {}}, {6, ProgramChange(1, 101), {}}}},
      {"a bank file asked for", {{0, {}, path}}},
      {"the bank's arrival told", {}},
      {"a long block", {{900, NoteOn(2, 50, 100), {}}}},
      {"a program change told as parameters", {{0, ProgramChange(0, 20), {}}}},
      {"every parameter asked for", {PatchGet(0)}},
      {"a parameter set", {FieldSet(7, kCarLevel, 12), FieldSet(8, kFeedback, 40)}},
  };
  for (const Step& s : steps) EXPECT_EQ(CountedRun(*host, 1024, s.events), 0) << s.what;
  host->notifyCapacity = 300;  // the rest told in the next block
  RunLv2Host(*host, 64, {{0, ProgramChange(0, 40), {}}});
  EXPECT_EQ(CountedRun(*host, 64, {}), 0) << "the rest of the fields told";
  host->notifyCapacity = 0;
  host->fields[3] = 1;
  host->fields[10] = 2;
  EXPECT_EQ(CountedRun(*host, 64, {}), 0) << "field edits";
  std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
