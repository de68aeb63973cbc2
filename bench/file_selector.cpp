// The file selector's listing pass (subdirectories, drives, files) in a
// directory of 10,000 files, and the import of a 1 MiB file of random bytes
// that holds three valid voice messages.
#include "files/file_selector.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/voice_bank.h"
#include "files/voice_file.h"
#include "midi/voice_dump_codec.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 10000;
// Odd, so that the median is a run that took place: element 10, with ten runs on either side.
constexpr int kRuns = 21;
constexpr size_t kImportBytes = 1 << 20;

template <typename Work>
double MedianMs(Work work) {
  std::vector<double> ms(kRuns);
  for (double& m : ms) {
    const auto start = std::chrono::steady_clock::now();
    work();
    m = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  // Only the middle element has to be in its sorted place, so a full sort is not needed.
  std::nth_element(ms.begin(), ms.begin() + kRuns / 2, ms.end());
  return ms[kRuns / 2];
}

void MakeDirectory(const fs::path& dir) {
  fs::create_directories(dir);
  // Odd numbers get .480 and even ones .syx, so the mask *.480 matches 5,000 of the 10,000 files.
  // Each stream is a temporary that closes at the end of its statement, so no file handles pile
  // up.
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Voice %05d.%s", i, i % 2 ? "480" : "syx");
    std::ofstream(dir / name).put('x');
  }
  for (int i = 0; i < 20; ++i) fs::create_directory(dir / ("dir" + std::to_string(i)));
}

// Random bytes with three messages placed apart from the noise around them.
void MakeImportFile(const fs::path& file) {
  std::mt19937 random(7);
  std::vector<uint8_t> bytes(kImportBytes);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  // The last offset leaves 200 bytes to the end of the buffer. BuildVoiceDump gets a bare pointer
  // without a length, so a message must fit in that space.
  for (size_t at : {kImportBytes / 4, kImportBytes / 2, kImportBytes - 200}) {
    VoiceData voice;
    for (int k = 1; k <= kVoiceBytes; ++k) VoiceByte(voice, k) = static_cast<uint8_t>(random());
    // Eight zero bytes in front of each message keep the random bytes from running straight into
    // its start.
    std::fill(bytes.begin() + static_cast<long>(at) - 8, bytes.begin() + static_cast<long>(at), 0);
    BuildVoiceDump(voice, 1, bytes.data() + at);
  }
  // Binary mode keeps the bytes as they are on every platform. The temporary stream closes here,
  // so the file is complete before the import opens it.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main() {
  // The process id keeps two runs at the same time from sharing, and removing, one directory.
  const fs::path root = fs::temp_directory_path() / ("tavrel-bench-" + std::to_string(getpid()));
  MakeDirectory(root / "list");
  MakeImportFile(root / "noise.syx");
  ResetBanks();
  ResetBankSet();
  // The listing calls below take a mask and no path, so the working directory chooses what they
  // list.
  fs::current_path(root / "list");

  std::printf("median of %d runs each\n", kRuns);
  int total = 0;
  const double half = MedianMs([&] { total = FillSelectorLists("*.480"); });
  std::printf("listing pass, %d files, mask *.480: %8.2f ms (%d files stored, %d dir entries)\n",
              kFiles, half, FileListCount(), total);
  const double all = MedianMs([&] { total = FillSelectorLists("*.*"); });
  std::printf("listing pass, %d files, mask *.*:   %8.2f ms (%d files stored, %d dir entries)\n",
              kFiles, all, FileListCount(), total);

  // The two lists timed separately, with the same mask as the first measurement, so that their sum
  // can be set against it.
  const double dirs = MedianMs([] { ListDirectories(); });
  const double files = MedianMs([] { ListFiles("*.480"); });
  std::printf("  of which the directory list:         %8.2f ms, the file list (*.480): %.2f ms\n",
              dirs, files);

  fs::current_path(root);
  int found = 0;
  const double import = MedianMs([&] {
    // Each run starts with bank 1 empty, so voices from the run before do not add up. The emptying
    // is part of the time.
    EmptyBank(1);
    found = ImportVoicesFromFile("noise.syx");
  });
  // The file is exactly 1 MiB, so 1000 / ms is the rate: 4 ms gives 250 MiB/s.
  std::printf("import of 1 MiB of random bytes:       %8.2f ms (%d messages found, %.0f MiB/s)\n",
              import, found, 1000.0 / import);

  // Leaves the tree before deleting it, as the working directory is still inside it.
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(root);
  // The exit status depends on the count alone, not on the times: the last import must find
  // exactly the three messages placed in the noise.
  return found == 3 ? 0 : 1;
}
