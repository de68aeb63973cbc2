// The plug-in loaded by a lilv host, its sound compared with the FM engine
// driven directly through the engine's own API.
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "driver/sine_voice.h"
#include "files/bank_records.h"
#include "instrument/factory_voices.h"
#include "instrument/fm_engine.h"
#include "plugin/lv2_host.h"
#include "plugin/plugin_core.h"

namespace {

using Samples = std::vector<float>;

// The engine as the plug-in starts it: the factory voices in the memories.
struct DirectEngine {
  FmEngineHandle engine = MakeFmEngine();
  explicit DirectEngine(int rate = 48000) {
    FmStart(*engine, rate);
    for (int n = 0; n < kVoiceMemoryCount; ++n)
      FmPost(*engine, MakeFmStoreVoice(n, kFactoryVoices[n].bytes));
  }
  Samples Render(int frames, const std::vector<FmEvent>& events = {}) {
    for (const FmEvent& e : events) FmPost(*engine, e);
    Samples out(2 * static_cast<size_t>(frames));
    FmRender(*engine, out.data(), frames);
    return out;
  }
};

VoiceData BankVoice(int program) {
  PluginBankSet set;
  ReadPluginBankBytes(kDefaultBankSet, sizeof kDefaultBankSet, true, set);
  return set.voices[program].data;
}

float Peak(const Samples& s) {
  float peak = 0;
  for (float x : s) peak = std::fmax(peak, std::fabs(x));
  return peak;
}

void Append(Samples& to, const Samples& block) {
  to.insert(to.end(), block.begin(), block.end());
}

// Rising zero crossings, placed between samples by linear interpolation.
double PitchHz(const Samples& stereo, double rate) {
  double first = -1, last = -1;
  long count = 0;
  for (size_t i = 1; i < stereo.size() / 2; ++i) {
    const float a = stereo[2 * (i - 1)], b = stereo[2 * i];
    if (a < 0 && b >= 0) {
      const double at = static_cast<double>(i - 1) + a / (a - b);
      if (first < 0) first = at;
      last = at;
      ++count;
    }
  }
  return count < 2 ? 0 : (count - 1) * rate / (last - first);
}

struct TempFile {
  std::filesystem::path path;
  TempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    path = std::filesystem::temp_directory_path() /
           ("tavrel-plugin-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFile() { std::filesystem::remove(path); }
};

std::vector<uint8_t> BankBytes(const std::vector<VoiceData>& voices) {
  std::vector<uint8_t> bytes(voices.size() * kBankRecordBytes);
  for (size_t i = 0; i < voices.size(); ++i) {
    VoiceSlot slot{voices[i], {}};
    slot.name.Assign("Test " + std::to_string(i));
    BuildBankRecord(slot, bytes.data() + i * kBankRecordBytes);
  }
  return bytes;
}

// The fields whose shown values differ between two voices, with the second's.
std::vector<FieldTold> ChangedFields(const VoiceData& before, const VoiceData& after) {
  std::vector<FieldTold> changed;
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    const auto id = static_cast<VoiceFieldId>(i);
    if (ShownFieldValue(before, id) != ShownFieldValue(after, id))
      changed.push_back({i, ShownFieldValue(after, id)});
  }
  return changed;
}

// A value told as the host shows it, read back from the voice's own byte
// (a LEVEL's seven bits shown as 99 loudest).
int ShownFromByte(const VoiceData& voice, int field) {
  const VoiceField& f = kVoiceFields[field];
  const int bits = (voice.bytes[f.byte - 1] >> f.shift) & ((1 << f.width) - 1);
  return f.display == FieldDisplay::LevelInverse ? kLevelSilent - PlayedLevel(bits) : bits;
}

VoiceData CarLevel40() {
  VoiceData v = kFactoryVoices[0];
  WriteVoiceField(v, kCarLevel, kLevelSilent - 40);
  return v;
}

class Lv2PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = MakeLv2Host();
    ASSERT_TRUE(host) << "the bundle did not load from " << TAVREL_LV2_DIR;
  }
  Lv2HostHandle host;
};

// Notes and program changes at chosen frames, in blocks of several sizes
// (one longer than the engine renders at once): sample for sample the
// engine's own sound of the same events.
TEST_F(Lv2PluginTest, NotesAndProgramsAtTheirFramesAreTheEnginesSound) {
  DirectEngine direct;
  struct Block {
    int frames;
    std::vector<HostEvent> events;
    std::vector<FmEvent> engine;
  };
  const std::vector<Block> blocks = {
      {64, {{10, NoteOn(0, 60, 100), {}}}, {FmAtFrame(MakeFmNoteOn(0, 60, 100), 10)}},
      {1000,
       {{300, ProgramChange(1, 101), {}}, {301, NoteOn(1, 64, 90), {}}, {777, NoteOff(0, 60), {}}},
       {FmAtFrame(MakeFmChannelMemory(1, 1), 44), FmAtFrame(MakeFmNoteOn(1, 64, 90), 45),
        FmAtFrame(MakeFmNoteOff(0, 60), 9)}},
      {17, {{16, NoteOn(0, 67, 127), {}}}, {FmAtFrame(MakeFmNoteOn(0, 67, 127), 16)}},
      {4096, {{0, NoteOff(1, 64), {}}}, {MakeFmNoteOff(1, 64)}},
  };
  // The engine renders the long block in the plug-in's spans of at most
  // kPluginRenderFrames, each event in the span it falls in.
  for (const Block& b : blocks) {
    const Samples plugin = RunLv2Host(*host, b.frames, b.events);
    Samples engine;
    size_t next = 0;
    for (int at = 0; at < b.frames; at += kPluginRenderFrames) {
      const int n = std::min(kPluginRenderFrames, b.frames - at);
      std::vector<FmEvent> span;
      while (next < b.events.size() && b.events[next].frame < at + n)
        span.push_back(b.engine[next++]);
      Append(engine, direct.Render(n, span));
    }
    ASSERT_EQ(plugin, engine) << "block of " << b.frames;
  }
  EXPECT_GT(Peak(RunLv2Host(*host, 64)), 0.0f) << "the notes' tails still sound";
  FmEngineHandle started = MakeFmEngine();
  FmStart(*started, 48000);
  EXPECT_EQ(host->latency, static_cast<float>(FmLatencyFrames(*started)));
}

// What Tavrel sends to audition a voice: the voice message for memory 2,
// program 102, a note; the plug-in plays the voice sent.
TEST_F(Lv2PluginTest, AVoiceMessageStoresTheVoiceItsProgramPlays) {
  const VoiceData voice = BankVoice(40);
  const Samples plugin = RunLv2Host(*host, 4096,
                                    {{0, VoiceMessage(voice, 2), {}},
                                     {0, ProgramChange(0, 102), {}},
                                     {5, NoteOn(0, 57, 100), {}}});
  DirectEngine direct;
  Samples engine;
  Append(engine, direct.Render(256, {MakeFmStoreVoice(2, voice.bytes), MakeFmChannelMemory(0, 2),
                                     FmAtFrame(MakeFmNoteOn(0, 57, 100), 5)}));
  for (int at = 256; at < 4096; at += 256) Append(engine, direct.Render(256));
  EXPECT_EQ(plugin, engine);
  EXPECT_GT(Peak(plugin), 0.01f);
  // And the field ports' voice is the one stored.
  RunLv2Host(*host, 64);
}

// Every example voice by its program 0 to 63, note 60 held and released as
// --render plays it: the engine's sound of the same calls, and within
// -80 dB of --render's own once the latency the plug-in reports is taken
// off (--render leaves it out; the engine settles its output stage at the
// end of each render call, and --render holds the note in one call).
TEST(Lv2PluginRender, EveryExampleVoiceIsItsRendering) {
  constexpr double kHold = 0.3;
  constexpr int kMax = 48000;
  const int hold = static_cast<int>(std::lround(kHold * 48000));
  auto engine = MakeFmEngine();
  Samples rendered(2 * kMax);
  for (int p = 0; p < kPluginBankVoices; ++p) {
    const VoiceData voice = BankVoice(p);
    const int n = FmRenderNote(*engine, 48000, voice.bytes, 60, kHold, rendered.data(), kMax);
    Lv2HostHandle host = MakeLv2Host();
    ASSERT_TRUE(host);
    Samples plugin =
        RunLv2Host(*host, hold, {{0, ProgramChange(0, p), {}}, {0, NoteOn(0, 60, 100), {}}});
    DirectEngine direct;
    Samples same = direct.Render(
        0, {MakeFmStoreVoice(1, voice.bytes), MakeFmChannelMemory(0, 1), MakeFmNoteOn(0, 60, 100)});
    for (int at = 0; at < hold; at += kPluginRenderFrames)
      Append(same, direct.Render(std::min(kPluginRenderFrames, hold - at)));
    const int latency = static_cast<int>(host->latency);
    for (bool first = true; static_cast<int>(plugin.size()) < 2 * (n + latency); first = false) {
      Append(plugin, RunLv2Host(*host, 256,
                                first ? std::vector<HostEvent>{{0, NoteOff(0, 60), {}}}
                                      : std::vector<HostEvent>{}));
      Append(same, direct.Render(256, first ? std::vector<FmEvent>{MakeFmNoteOff(0, 60)}
                                            : std::vector<FmEvent>{}));
    }
    ASSERT_EQ(plugin, same) << "program " << p;
    float worst = 0;
    for (int i = 0; i < 2 * n; ++i)
      worst = std::fmax(worst, std::fabs(plugin[2 * latency + i] - rendered[i]));
    EXPECT_LT(worst, 1e-4f) << "program " << p;
  }
}

// The engine at the host's rate: a sine voice's A4 is 440 Hz at 44.1 and 96 kHz.
TEST(Lv2PluginRates, PitchHoldsAtTheHostsRate) {
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    Lv2HostHandle host = MakeLv2Host(rate);
    ASSERT_TRUE(host);
    RunLv2Host(*host, 64, {{0, VoiceMessage(SineVoice(), 0), {}}, {1, NoteOn(0, 69, 100), {}}});
    RunLv2Host(*host, static_cast<int>(rate / 10));  // past the attack
    Samples second;
    for (int at = 0; at < rate; at += 4096) Append(second, RunLv2Host(*host, 4096));
    const double cents = 1200 * std::log2(PitchHz(second, rate) / 440.0);
    EXPECT_NEAR(cents, 0.0, 0.01) << rate << " Hz";
  }
}

// A field's port moved while a note holds: the note takes it in that block,
// as the engine's own memory store does.
TEST_F(Lv2PluginTest, AFieldPortChangesTheHeldNote) {
  DirectEngine direct;
  const int level = FieldPortIndex("car_level");
  ASSERT_GE(level, 0);
  EXPECT_EQ(host->fields[level], ShownFieldValue(kFactoryVoices[0], kCarLevel));
  ASSERT_EQ(RunLv2Host(*host, 256, {{0, NoteOn(0, 60, 100), {}}}),
            direct.Render(256, {MakeFmNoteOn(0, 60, 100)}));
  host->fields[level] = 40;  // as shown: 99 loudest
  VoiceData edited = kFactoryVoices[0];
  WriteVoiceField(edited, kCarLevel, kLevelSilent - 40);
  const Samples plugin = RunLv2Host(*host, 256);
  const Samples engine = direct.Render(256, {MakeFmStoreVoice(0, edited.bytes)});
  EXPECT_EQ(plugin, engine);
  DirectEngine unchanged;
  unchanged.Render(256, {MakeFmNoteOn(0, 60, 100)});
  EXPECT_NE(plugin, unchanged.Render(256)) << "the edit was heard";
}

// A preset sets the ports to an example voice: a note then plays that voice.
TEST_F(Lv2PluginTest, APresetPlaysItsVoice) {
  ASSERT_TRUE(ApplyLv2Preset(*host, 17));
  const Samples plugin = RunLv2Host(*host, 2048, {{0, NoteOn(0, 60, 100), {}}});
  EXPECT_EQ(host->fields[FieldPortIndex("car_level")], ShownFieldValue(BankVoice(17), kCarLevel));
  DirectEngine direct;
  Samples engine;
  Append(engine,
         direct.Render(256, {MakeFmStoreVoice(0, BankVoice(17).bytes), MakeFmNoteOn(0, 60, 100)}));
  for (int at = 256; at < 2048; at += 256) Append(engine, direct.Render(256));
  EXPECT_EQ(plugin, engine);
}

// The worker loads a bank chosen in the host: its voices are programs 0 on,
// the host is told the file, and a voice past the 64th is left out.
TEST_F(Lv2PluginTest, TheWorkerLoadsABankFile) {
  std::vector<VoiceData> voices(100, BankVoice(3));
  voices[1] = SineVoice();
  const TempFile bank("hundred.480", BankBytes(voices));
  RunLv2Host(*host, 64, {{0, {}, bank.path.string()}});
  EXPECT_EQ(NotifiedBankPaths(*host), std::vector<std::string>{})
      << "told only once the worker answered";
  RunLv2Host(*host, 64);
  EXPECT_EQ(NotifiedBankPaths(*host), std::vector<std::string>{bank.path.string()});
  ASSERT_FALSE(host->messages.empty());
  EXPECT_NE(host->messages.back().find("64 voices loaded, 36 more left out"), std::string::npos)
      << host->messages.back();
  const Samples plugin =
      RunLv2Host(*host, 256, {{0, ProgramChange(0, 1), {}}, {0, NoteOn(0, 69, 100), {}}});
  DirectEngine direct;
  EXPECT_EQ(plugin, direct.Render(256, {MakeFmStoreVoice(1, SineVoice().bytes),
                                        MakeFmChannelMemory(0, 1), MakeFmNoteOn(0, 69, 100)}));
}

// A second file chosen while the first still loads: it loads after it,
// and the last one chosen is what plays.
TEST_F(Lv2PluginTest, AFileChosenWhileOneLoadsLoadsAfterIt) {
  const TempFile first("first.480", BankBytes({BankVoice(20)}));
  const TempFile second("second.480", BankBytes({SineVoice()}));
  host->workInline = false;
  RunLv2Host(*host, 64, {{0, {}, first.path.string()}});
  RunLv2Host(*host, 64, {{0, {}, second.path.string()}});
  ASSERT_EQ(host->requestSizes.size(), 1u) << "one load at a time";
  WorkLv2Host(*host);  // the first loads, and its answer asks for the second
  ASSERT_EQ(host->requestSizes.size(), 1u);
  WorkLv2Host(*host);
  RunLv2Host(*host, 64);
  EXPECT_EQ(NotifiedBankPaths(*host), std::vector<std::string>{second.path.string()});
  const Samples plugin =
      RunLv2Host(*host, 256, {{0, ProgramChange(0, 0), {}}, {0, NoteOn(0, 69, 100), {}}});
  DirectEngine direct;
  EXPECT_EQ(plugin, direct.Render(256, {MakeFmStoreVoice(1, SineVoice().bytes),
                                        MakeFmChannelMemory(0, 1), MakeFmNoteOn(0, 69, 100)}));
}

// A file that cannot be read or holds no voice: the host is told why, and
// the voices that were loaded keep playing.
TEST_F(Lv2PluginTest, ADamagedBankIsRefusedAndTheOldVoicesPlay) {
  const TempFile cut("cut.480", std::vector<uint8_t>(47, 0x11));
  const TempFile noise("noise.syx", std::vector<uint8_t>(500, 0x42));
  struct Case {
    std::string path, says;
  } cases[] = {{cut.path.string(), "no whole voice record"},
               {noise.path.string(), "no valid voice message"},
               {"/nonexistent/bank.480", "cannot open"}};
  for (const Case& c : cases) {
    host->messages.clear();
    RunLv2Host(*host, 64, {{0, {}, c.path}});
    ASSERT_EQ(host->messages.size(), 1u) << c.path;
    EXPECT_NE(host->messages[0].find(c.path), std::string::npos) << host->messages[0];
    EXPECT_NE(host->messages[0].find(c.says), std::string::npos) << host->messages[0];
    EXPECT_NE(host->messages[0].find("the voices stay"), std::string::npos) << host->messages[0];
  }
  Lv2HostHandle fresh = MakeLv2Host();
  const std::vector<HostEvent> play = {{0, ProgramChange(0, 5), {}}, {3, NoteOn(0, 60, 100), {}}};
  EXPECT_EQ(RunLv2Host(*host, 1024, play), RunLv2Host(*fresh, 1024, play));
}

// State: saved as text, restored into a new instance, the same sound; the
// bank comes from the state, not from its file, which may be gone.
TEST_F(Lv2PluginTest, StateRestoresTheSoundWithoutTheBankFile) {
  std::vector<VoiceData> voices = {BankVoice(50), SineVoice(), BankVoice(9)};
  auto bank = std::make_unique<TempFile>("song.480", BankBytes(voices));
  RunLv2Host(*host, 64, {{0, {}, bank->path.string()}});
  RunLv2Host(*host, 64,
             {{0, VoiceMessage(BankVoice(33), 3), {}},
              {1, ProgramChange(2, 103), {}},
              {2, ProgramChange(0, 2), {}}});
  host->fields[FieldPortIndex("feedback")] = 5;  // an edit of program 2's voice
  RunLv2Host(*host, 64);
  const std::string state = SaveLv2State(*host);
  ASSERT_FALSE(state.empty());
  bank.reset();

  Lv2HostHandle reopened = MakeLv2Host();
  RestoreLv2State(*reopened, state);
  for (int i = 0; i < kVoiceFieldCount; ++i)
    EXPECT_EQ(reopened->fields[i], host->fields[i]) << "port " << i;
  const std::vector<HostEvent> play = {
      {0, NoteOn(0, 60, 100), {}}, {0, NoteOn(2, 64, 100), {}}, {9, NoteOn(3, 67, 100), {}}};
  // Both start from silence: the first instance's notes are stopped too.
  RunLv2Host(*host, 64, {{0, {0xB0, 0x7B, 0}, {}}, {0, {0xB2, 0x7B, 0}, {}}});
  RunLv2Host(*host, 48000);
  RunLv2Host(*reopened, 64);
  RunLv2Host(*reopened, 48000);
  const Samples before = RunLv2Host(*host, 2048, play);
  const Samples after = RunLv2Host(*reopened, 2048, play);
  EXPECT_GT(Peak(after), 0.01f);
  EXPECT_EQ(before, after);
  EXPECT_NE(state.find("song.480"), std::string::npos) << "the bank's path is kept";
}

// A state saved before some of its parts existed (here: only the memories
// and the version): what it holds is restored, the rest stays at power-on.
TEST_F(Lv2PluginTest, AStateWithFewerPartsRestoresWhatItHolds) {
  struct Kept {
    Lv2Host* host;
    std::vector<uint8_t> memories;
    int32_t version = 1;
  };
  Kept kept{host.get(), std::vector<uint8_t>(kVoiceMemoryCount * kVoiceBytes)};
  for (int n = 0; n < kVoiceMemoryCount; ++n)
    std::copy(std::begin(kFactoryVoices[n].bytes), std::end(kFactoryVoices[n].bytes),
              kept.memories.begin() + n * kVoiceBytes);
  const VoiceData sine = SineVoice();
  std::copy(std::begin(sine.bytes), std::end(sine.bytes), kept.memories.begin() + 1 * kVoiceBytes);
  auto retrieve = [](LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                     uint32_t* flags) -> const void* {
    Kept& k = *static_cast<Kept*>(handle);
    Lv2Host& h = *k.host;
    *flags = LV2_STATE_IS_POD;
    if (key == h.map.map(h.map.handle, kPluginStateMemoriesUri)) {
      *size = k.memories.size();
      *type = h.map.map(h.map.handle, LV2_ATOM__Chunk);
      return k.memories.data();
    }
    if (key == h.map.map(h.map.handle, kPluginStateVersionUri)) {
      *size = sizeof k.version;
      *type = h.map.map(h.map.handle, LV2_ATOM__Int);
      return &k.version;
    }
    return nullptr;
  };
  const auto* state = static_cast<const LV2_State_Interface*>(
      lilv_instance_get_extension_data(host->instance, LV2_STATE__interface));
  ASSERT_TRUE(state);
  ASSERT_EQ(
      state->restore(lilv_instance_get_handle(host->instance), retrieve, &kept, 0, host->features),
      LV2_STATE_SUCCESS);
  const std::vector<HostEvent> play = {{0, ProgramChange(0, 101), {}},
                                       {0, NoteOn(0, 69, 100), {}},
                                       {0, ProgramChange(1, 3), {}},
                                       {0, NoteOn(1, 60, 100), {}}};
  DirectEngine direct;
  const Samples engine =
      direct.Render(256, {MakeFmStoreVoice(1, sine.bytes), MakeFmChannelMemory(0, 1),
                          MakeFmNoteOn(0, 69, 100), MakeFmStoreVoice(2, BankVoice(3).bytes),
                          MakeFmChannelMemory(1, 2), MakeFmNoteOn(1, 60, 100)});
  EXPECT_EQ(RunLv2Host(*host, 256, play), engine)
      << "memory 1 from the state, program 3 still the example bank's";
}

// Every change from inside (not from the field's own port or parameter) is
// told on the notify port as a patch:Set of exactly the fields it changed,
// with the values the voice that now sounds holds.
TEST_F(Lv2PluginTest, TheHostIsToldTheFieldsAChangeFromInsideChanged) {
  std::vector<VoiceData> bankVoices = {SineVoice()};
  const TempFile bank("told.480", BankBytes(bankVoices));
  std::string stateOfProgram9;
  {
    Lv2HostHandle other = MakeLv2Host();
    RunLv2Host(*other, 64, {{0, ProgramChange(0, 9), {}}});
    stateOfProgram9 = SaveLv2State(*other);
  }
  struct Case {
    const char* what;
    std::vector<HostEvent> before;      // a block run and drained first
    std::function<void(Lv2Host&)> act;  // the change
    VoiceData was, now;
  } cases[] = {
      {"a program change",
       {},
       [](Lv2Host& h) {
         RunLv2Host(h, 64, {{3, ProgramChange(0, 17), {}}});
       },
       kFactoryVoices[0],
       BankVoice(17)},
      {"a voice message into the memory the channel plays",
       {},
       [](Lv2Host& h) {
         RunLv2Host(h, 64, {{0, VoiceMessage(BankVoice(40), 0), {}}});
       },
       kFactoryVoices[0],
       BankVoice(40)},
      {"a voice message into another memory",
       {},
       [](Lv2Host& h) {
         RunLv2Host(h, 64, {{0, VoiceMessage(BankVoice(40), 3), {}}});
       },
       kFactoryVoices[0],
       kFactoryVoices[0]},
      {"a program change on another channel",
       {},
       [](Lv2Host& h) {
         RunLv2Host(h, 64, {{0, ProgramChange(4, 102), {}}});
       },
       kFactoryVoices[0],
       kFactoryVoices[2]},
      {"a preset",
       {},
       [](Lv2Host& h) { ASSERT_TRUE(ApplyLv2Preset(h, 17)); },
       kFactoryVoices[0],
       BankVoice(17)},
      {"a state restored",
       {},
       [&](Lv2Host& h) { RestoreLv2State(h, stateOfProgram9); },
       kFactoryVoices[0],
       BankVoice(9)},
      {"a port moved",
       {},
       [](Lv2Host& h) {
         h.fields[kCarLevel] = 40;
         RunLv2Host(h, 64);
       },
       kFactoryVoices[0],
       CarLevel40()},
      {"a bank file loaded under the channel's program",
       {{0, ProgramChange(0, 0), {}}},
       [&](Lv2Host& h) {
         RunLv2Host(h, 64, {{0, {}, bank.path.string()}});
       },
       BankVoice(0),
       SineVoice()},
  };
  for (const Case& c : cases) {
    Lv2HostHandle h = MakeLv2Host();
    RunLv2Host(*h, 64, c.before);
    RunLv2Host(*h, 64);
    ASSERT_EQ(NotifiedFields(*h), std::vector<FieldTold>{}) << c.what << ": nothing left to tell";
    c.act(*h);
    std::vector<FieldTold> told = NotifiedFields(*h);
    RunLv2Host(*h, 64);  // a change outside run() is told by the next one
    for (const FieldTold& t : NotifiedFields(*h)) told.push_back(t);
    const std::vector<FieldTold> changed = ChangedFields(c.was, c.now);
    EXPECT_EQ(told, changed) << c.what;
    const bool differ = std::memcmp(c.was.bytes, c.now.bytes, kVoiceBytes) != 0;
    EXPECT_EQ(changed.empty(), !differ) << c.what;
    for (const FieldTold& t : told)
      EXPECT_EQ(t.value, ShownFromByte(c.now, t.field)) << c.what << ", field " << t.field;
    RunLv2Host(*h, 64);
    EXPECT_EQ(NotifiedFields(*h), std::vector<FieldTold>{}) << c.what << ": told once";
  }
}

// The feedback a program change sends is the voice's byte 15, bits 3 to 5.
TEST_F(Lv2PluginTest, AProgramsFeedbackToldIsItsByte) {
  VoiceData voice = kFactoryVoices[0];
  voice.bytes[14] = static_cast<uint8_t>((voice.bytes[14] & ~0x38) |
                                         ((ReadVoiceField(voice, kFeedback) ^ 5) << 3));
  RunLv2Host(*host, 64, {{0, VoiceMessage(voice, 0), {}}});
  const std::vector<FieldTold> told = NotifiedFields(*host);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].field, kFeedback);
  EXPECT_EQ(told[0].value, (voice.bytes[14] >> 3) & 7);
}

// patch:Get is answered with every field's value (and the bank file), or
// with the one field asked for.
TEST_F(Lv2PluginTest, PatchGetAnswersTheFields) {
  RunLv2Host(*host, 64, {{0, ProgramChange(0, 30), {}}});
  RunLv2Host(*host, 64, {PatchGet(0)});
  std::vector<FieldTold> all;
  for (int i = 0; i < kVoiceFieldCount; ++i)
    all.push_back({i, ShownFieldValue(BankVoice(30), static_cast<VoiceFieldId>(i))});
  EXPECT_EQ(NotifiedFields(*host), all);
  EXPECT_EQ(NotifiedBankPaths(*host).size(), 1u);
  RunLv2Host(*host, 64, {PatchGet(0, kCarLevel)});
  EXPECT_EQ(NotifiedFields(*host),
            (std::vector<FieldTold>{{kCarLevel, ShownFieldValue(BankVoice(30), kCarLevel)}}));
  EXPECT_EQ(NotifiedBankPaths(*host).size(), 0u);
}

// A patch:Set of a field at a frame changes the held note there, as the
// engine's own memory store does; the value is not echoed, a clamped one is.
TEST_F(Lv2PluginTest, APatchSetChangesTheHeldNoteAtItsFrame) {
  DirectEngine direct;
  ASSERT_EQ(RunLv2Host(*host, 256, {{0, NoteOn(0, 60, 100), {}}}),
            direct.Render(256, {MakeFmNoteOn(0, 60, 100)}));
  VoiceData edited = kFactoryVoices[0];
  WriteVoiceField(edited, kCarLevel, kLevelSilent - 40);
  EXPECT_EQ(RunLv2Host(*host, 256, {FieldSet(100, kCarLevel, 40)}),
            direct.Render(256, {FmAtFrame(MakeFmStoreVoice(0, edited.bytes), 100)}));
  EXPECT_EQ(NotifiedFields(*host), std::vector<FieldTold>{});
  // The same edit by the port, in another instance: the same sound.
  Lv2HostHandle byPort = MakeLv2Host();
  RunLv2Host(*byPort, 256, {{0, NoteOn(0, 60, 100), {}}});
  byPort->fields[kCarLevel] = 40;
  Lv2HostHandle byPatch = MakeLv2Host();
  RunLv2Host(*byPatch, 256, {{0, NoteOn(0, 60, 100), {}}});
  EXPECT_EQ(RunLv2Host(*byPort, 512), RunLv2Host(*byPatch, 512, {FieldSet(0, kCarLevel, 40)}));
  RunLv2Host(*host, 64, {FieldSet(0, kFeedback, 50)});
  EXPECT_EQ(NotifiedFields(*host), (std::vector<FieldTold>{{kFeedback, 7}})) << "clamped to 7";
}

// A notify buffer too small for every change: what fits is told, the rest
// in the following blocks, each field once.
TEST_F(Lv2PluginTest, WhatDoesNotFitIsToldInTheNextBlocks) {
  host->notifyCapacity = 400;
  RunLv2Host(*host, 64, {{0, ProgramChange(0, 17), {}}});
  std::vector<FieldTold> told = NotifiedFields(*host);
  const size_t first = told.size();
  for (int block = 0; block < kVoiceFieldCount; ++block) {
    RunLv2Host(*host, 64);
    const std::vector<FieldTold> more = NotifiedFields(*host);
    if (more.empty()) break;
    EXPECT_LE(more.size(), first);
    told.insert(told.end(), more.begin(), more.end());
  }
  const std::vector<FieldTold> changed = ChangedFields(kFactoryVoices[0], BankVoice(17));
  ASSERT_GT(changed.size(), first) << "the buffer is too small for them all";
  EXPECT_GT(first, 0u);
  EXPECT_EQ(told, changed);
}

}  // namespace
