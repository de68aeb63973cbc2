// The plug-in in a lilv host: run() with 16 notes at 48 kHz in 64- and
// 16-frame blocks (percent of one core, and what a frame costs in a
// 16-frame block beside a 64-frame one), a program change told to the host
// as patch parameters, instantiation, a 100-record bank
// loaded by the worker, state saved and restored (the plug-in's save and
// restore as lilv calls them), the latency it reports, and every example
// voice against --render's rendering of it. Processor time for run(),
// medians of several runs.
//   bench_plugin [seconds of audio per run, default 5] [runs, default 5]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/bank_records.h"
#include "instrument/fm_engine.h"
#include "plugin/lv2_host.h"
#include "plugin/plugin_core.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kNotes = 16;
constexpr int kHeldProgram = 16;  // an organ: its notes hold while the keys are down

double ProcessorSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Percent of one core that run() takes for 16 held notes in blocks of `block` frames.
double MeasureRun(int block, double seconds) {
  Lv2HostHandle host = MakeLv2Host(48000, block);
  std::vector<HostEvent> notes = {{0, ProgramChange(0, kHeldProgram), {}}};
  for (int i = 0; i < kNotes; ++i) notes.push_back({0, NoteOn(0, 48 + 2 * i, 100), {}});
  RunLv2Host(*host, block, notes);
  PrepareLv2Block(*host, block, {});
  const int blocks = static_cast<int>(seconds * 48000 / block);
  const double start = ProcessorSeconds();
  for (int b = 0; b < blocks; ++b) RunLv2Block(*host, block);
  const double elapsed = ProcessorSeconds() - start;
  if (std::fabs(host->left[block - 1]) < 1e-4f) std::printf("(the notes fell silent)\n");
  return 100 * elapsed / (blocks * block / 48000.0);
}

// Microseconds of processor time one 64-frame run() takes with a program
// change and a patch:Get in it (two voices in turn, all 36 fields told to
// the host as patch:Set), and without them.
struct ToldCost {
  double withChange, without;
  size_t told;
};
ToldCost MeasureToldProgramChanges(int blocks) {
  constexpr int kPrograms[] = {17, 40};
  Lv2HostHandle host = MakeLv2Host(48000, 64);
  RunLv2Host(*host, 64, {{0, ProgramChange(0, kPrograms[1]), {}}});
  ToldCost cost{0, 0, 0};
  for (int b = 0; b < blocks; ++b) {
    for (bool change : {true, false}) {
      PrepareLv2Block(
          *host, 64,
          change ? std::vector<HostEvent>{{0, ProgramChange(0, kPrograms[b % 2]), {}}, PatchGet(1)}
                 : std::vector<HostEvent>{});
      const double start = ProcessorSeconds();
      RunLv2Block(*host, 64);
      (change ? cost.withChange : cost.without) += ProcessorSeconds() - start;
      if (change) cost.told = NotifiedFields(*host).size();
    }
  }
  cost.withChange *= 1e6 / blocks;
  cost.without *= 1e6 / blocks;
  return cost;
}

std::string WriteHundredRecordBank() {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("tavrel-bench-plugin-" + std::to_string(getpid()) + ".480"))
                               .string();
  PluginBankSet examples;
  ReadPluginBankBytes(kDefaultBankSet, sizeof kDefaultBankSet, true, examples);
  std::ofstream out(path, std::ios::binary);
  for (int r = 0; r < 100; ++r) {
    uint8_t record[kBankRecordBytes];
    BuildBankRecord(examples.voices[r % kPluginBankVoices], record);
    out.write(reinterpret_cast<const char*>(record), sizeof record);
  }
  return path;
}

// Programs whose sound in the plug-in (in 256-frame blocks), its reported
// latency taken off, is --render's to the bit, and the largest difference of
// the others.
void CompareWithRender(int& identical, float& worst) {
  constexpr double kHold = 1.0;
  const int hold = static_cast<int>(std::lround(kHold * 48000));
  auto engine = MakeFmEngine();
  std::vector<float> rendered(2 * static_cast<size_t>(FmRenderMaxFrames(48000)));
  identical = 0;
  worst = 0;
  for (int p = 0; p < kPluginBankVoices; ++p) {
    PluginBankSet set;
    ReadPluginBankBytes(kDefaultBankSet, sizeof kDefaultBankSet, true, set);
    const int n = FmRenderNote(*engine, 48000, set.voices[p].data.bytes, 60, kHold, rendered.data(),
                               FmRenderMaxFrames(48000));
    Lv2HostHandle host = MakeLv2Host();
    std::vector<float> plugin =
        RunLv2Host(*host, hold, {{0, ProgramChange(0, p), {}}, {0, NoteOn(0, 60, 100), {}}});
    const int latency = static_cast<int>(host->latency);
    for (bool first = true; static_cast<int>(plugin.size()) < 2 * (n + latency); first = false) {
      const std::vector<float> b = RunLv2Host(
          *host, 256,
          first ? std::vector<HostEvent>{{0, NoteOff(0, 60), {}}} : std::vector<HostEvent>{});
      plugin.insert(plugin.end(), b.begin(), b.end());
    }
    float difference = 0;
    for (int i = 0; i < 2 * n; ++i)
      difference = std::fmax(difference, std::fabs(plugin[2 * latency + i] - rendered[i]));
    if (difference == 0)
      ++identical;
    else
      worst = std::fmax(worst, difference);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::vector<double> share64, share16, instantiate, load, save, restore, toldWith, toldWithout;
  size_t toldFields = 0;
  const std::string bank = WriteHundredRecordBank();
  float latency = -1;
  for (int r = 0; r < runs; ++r) {
    share64.push_back(MeasureRun(64, seconds));
    share16.push_back(MeasureRun(16, seconds));
    const ToldCost told = MeasureToldProgramChanges(2000);
    toldWith.push_back(told.withChange);
    toldWithout.push_back(told.without);
    toldFields = told.told;
    Clock::time_point start = Clock::now();
    Lv2HostHandle host = MakeLv2Host();
    // The world's loading is the host's; only the instantiation is timed.
    lilv_instance_free(host->instance);
    start = Clock::now();
    host->instance = lilv_plugin_instantiate(host->plugin, 48000, host->features);
    instantiate.push_back(MillisecondsSince(start));
    lilv_instance_connect_port(host->instance, kPortControl, host->control.data());
    lilv_instance_connect_port(host->instance, kPortNotify, host->notify.data());
    lilv_instance_connect_port(host->instance, kPortLeft, host->left.data());
    lilv_instance_connect_port(host->instance, kPortRight, host->right.data());
    lilv_instance_connect_port(host->instance, kPortLatency, &host->latency);
    for (int i = 0; i < kVoiceFieldCount; ++i)
      lilv_instance_connect_port(host->instance, kPortFirstField + i, &host->fields[i]);
    RunLv2Host(*host, 64);
    latency = host->latency;
    host->workInline = false;
    RunLv2Host(*host, 64, {{0, {}, bank}});
    start = Clock::now();
    WorkLv2Host(*host);
    load.push_back(MillisecondsSince(start));
    LilvState* state = nullptr;
    start = Clock::now();
    state = lilv_state_new_from_instance(host->plugin, host->instance, &host->map, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, 0, host->features);
    save.push_back(MillisecondsSince(start));
    start = Clock::now();
    lilv_state_restore(state, host->instance, nullptr, nullptr, 0, host->features);
    restore.push_back(MillisecondsSince(start));
    lilv_state_free(state);
  }
  std::remove(bank.c_str());
  int identical = 0;
  float worst = 0;
  CompareWithRender(identical, worst);
  std::printf(
      "plug-in run(), 16 notes at 48 kHz, 64-frame blocks: %.2f %% of one core (target <= 1 %%)\n",
      Median(share64));
  std::printf(
      "plug-in run(), 16-frame blocks: %.2f %% of one core, %.2f x a 64-frame block's "
      "share (target <= 1.3 x)\n",
      Median(share16), Median(share16) / Median(share64));
  std::printf(
      "plug-in run() with a program change and %zu patch:Set told: %.1f us a 64-frame block, "
      "%.1f us without (no target)\n",
      toldFields, Median(toldWith), Median(toldWithout));
  std::printf("plug-in instantiation: %.2f ms (target <= 5 ms)\n", Median(instantiate));
  std::printf("plug-in 100-record bank on the worker: %.2f ms (target <= 5 ms)\n", Median(load));
  std::printf("plug-in state save: %.3f ms (target <= 1 ms)\n", Median(save));
  std::printf("plug-in state restore: %.3f ms (target <= 1 ms)\n", Median(restore));
  std::printf("plug-in latency reported: %.0f frames (the engine's look-ahead, FmLatencyFrames)\n",
              latency);
  std::printf(
      "plug-in example voices as --render renders them: %d of %d to the bit, the others "
      "within %.1e (target all to the bit)\n",
      identical, kPluginBankVoices, static_cast<double>(worst));
  return 0;
}
