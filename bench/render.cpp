// tavrel --render's speed: a bank of 16 voices (the five factory voices over
// and over, each with another release) rendered to WAV files, note 60 held
// 2 s and then released, in multiples of real time of the sound written.
//   bench_render [runs, default 5]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/render_voices.h"
#include "instrument/virtual_instrument.h"
#include "platform/wav_file.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

void WriteBank(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  for (int v = 0; v < 16; ++v) {
    char name[16] = {};
    std::snprintf(name, sizeof name, "Voice %d", v + 1);
    out.write(name, sizeof name);
    VoiceData voice = kFactoryVoices[v % kVoiceMemoryCount];
    voice.bytes[13] = static_cast<uint8_t>(voice.bytes[13] + v);  // RR and D1L differ
    out.write(reinterpret_cast<const char*>(voice.bytes), kVoiceBytes);
  }
}

double SecondsOfSound(const fs::path& dir) {
  double seconds = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const auto bytes = static_cast<double>(fs::file_size(entry.path()) - 44);
    seconds += bytes / (kWavChannels * 2 * kWavSampleRate);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path work =
      fs::temp_directory_path() / ("tavrel-bench-render-" + std::to_string(getpid()));
  fs::create_directories(work / "out");
  WriteBank(work / "bank.480");
  RenderRequest request;
  request.file = (work / "bank.480").string();
  request.outDir = (work / "out").string();
  std::vector<double> speeds;
  double sound = 0;
  for (int r = 0; r < runs; ++r) {
    const Clock::time_point start = Clock::now();
    if (RenderVoiceFiles(request) != kRenderDone) {
      std::printf("--render speed: FAILED\n");
      return 1;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    sound = SecondsOfSound(work / "out");
    speeds.push_back(sound / wall);
  }
  fs::remove_all(work);
  std::sort(speeds.begin(), speeds.end());
  std::printf(
      "--render speed, 16 voices, %.1f s of sound, wall time (median of %d): %.0fx real time"
      "  target 200x\n",
      sound, runs, speeds[speeds.size() / 2]);
  return 0;
}
