// Find as the Library screen asks it while a name is typed: each key asks
// the whole library again, so one key's answer must come within a frame
// (16.7 ms at 60 Hz). A library of 170,000 voices made in memory as
// bench_library's corpus names them (a word and a number, 10,000 bank
// files of 16 and 10,000 SysEx files of one), each key of "piano" typed and
// one Backspace, each the question and the count the status line shows.
//   bench_library_find [voices, default 170000]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "library/questions.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 21;
constexpr double kFrameMs = 16.7;
constexpr int kVoicesPerBank = 16;
constexpr const char* kWords[] = {"Brass",   "Pad",  "Piano", "Organ", "Bass",  "Lead",
                                  "Strings", "Bell", "Flute", "Synth", "Choir", "Pluck"};
// What the line holds after each key.
constexpr const char* kLines[] = {"zzz", "p", "pi", "pia", "pian", "piano", "pian"};

LibraryIndex MakeIndex(int voices) {
  LibraryIndex index;
  std::mt19937 random(2026);
  const int banks = voices * 16 / 17 / kVoicesPerBank;
  for (int v = 0; v < voices; ++v) {
    const bool inBank = v < banks * kVoicesPerBank;
    const int file = inBank ? v / kVoicesPerBank : banks + (v - banks * kVoicesPerBank);
    if (file == static_cast<int>(index.files.size())) {
      const std::string set = "/home/user/voices/set" + std::to_string(file / 100) + "/";
      index.files.push_back(
          inBank
              ? LibraryFile{set + "bank" + std::to_string(file) + ".480", VoiceFileKind::Bank}
              : LibraryFile{set + "voice" + std::to_string(file) + ".syx", VoiceFileKind::SysEx});
    }
    LibraryVoice row{};
    row.file = static_cast<uint32_t>(file);
    row.slot = static_cast<uint16_t>(inBank ? v % kVoicesPerBank + 1 : 1);
    row.name.Assign(std::string(kWords[random() % 12]) + " " + std::to_string(random() % 1000));
    index.voices.push_back(row);
  }
  // As the library loads it.
  OrderVoicesByName(index);
  return index;
}

// One key: the question asked again and the voices counted.
size_t AnswerKey(const LibraryIndex& index, const char* line) {
  LibraryAsk ask;
  ask.question = LibraryQuestion::Find;
  ask.text = line;
  const std::vector<LibraryAnswerRow> rows = AskLibrary(index, ask);
  return static_cast<size_t>(
      std::count_if(rows.begin(), rows.end(), [](const LibraryAnswerRow& r) { return !r.gap; }));
}

double MedianMs(const LibraryIndex& index, const char* line, size_t& found) {
  std::vector<double> ms;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    found = AnswerKey(index, line);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::nth_element(ms.begin(), ms.begin() + kRuns / 2, ms.end());
  return ms[kRuns / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int voices = argc > 1 ? std::atoi(argv[1]) : 170000;
  const auto start = Clock::now();
  LibraryIndex index = MakeIndex(voices);
  const double madeMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("find as you type, one key over %zu voices (median of %d):\n", index.voices.size(),
              kRuns);
  double worst = 0;
  for (const char* line : kLines) {
    size_t found = 0;
    const double ms = MedianMs(index, line, found);
    worst = std::max(worst, ms);
    std::printf("  line \"%s\", %zu voices: %.2f ms (target <= %.1f ms)\n", line, found, ms,
                kFrameMs);
  }
  std::printf("  worst key: %.2f ms (target <= %.1f ms)\n", worst, kFrameMs);
  std::printf("the order by name, made as the library loads:\n");
  std::vector<double> ms;
  for (int i = 0; i < 5; ++i) {
    const auto at = Clock::now();
    OrderVoicesByName(index);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - at).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf(
      "  order and runs of one name, %zu voices: %.1f ms (the index made with it in %.0f ms)\n",
      index.voices.size(), ms[2], madeMs);
  return 0;
}
