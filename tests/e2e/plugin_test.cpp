// Tavrel edits the plug-in as it edits the hardware: the program in its
// window with --midi-out the plug-in's port under jalv, on a JACK server of
// its own; a click on a voice, then a note from a keyboard, and the plug-in
// plays that voice as --render renders it.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/voice_fields.h"
#include "driver/sine_voice.h"
#include "e2e/user.h"
#include "platform/rtmidi_jack.h"
#include "platform/wav_file.h"
#include "plugin/jack_ears.h"
#include "plugin/plugin_uris.h"

namespace {

// A sine at FREQ's ratio of the note: the modulator silent.
VoiceBytes SineVoiceBytes(int freq) {
  const VoiceData v = SineVoice(freq);
  VoiceBytes bytes;
  std::copy(std::begin(v.bytes), std::end(v.bytes), bytes.begin());
  return bytes;
}

float Peak(const std::vector<float>& s) {
  float peak = 0;
  for (float x : s) peak = std::fmax(peak, std::fabs(x));
  return peak;
}

class PluginJack : public User {
 protected:
  void SetUp() override {
    User::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (const char* why = JalvUnavailable()) GTEST_SKIP() << why;
    if (access("/dev/snd/seq", R_OK | W_OK) == 0)
      GTEST_SKIP() << "the program takes the ALSA sequencer here, not JACK";
    ASSERT_TRUE(server_.Start()) << "jackd did not answer";
    ASSERT_TRUE(peer_.Open("e2e_keyboard"));
    ASSERT_TRUE(ears_.Open());
  }

  // Voice `slot` of the bank rendered by --render at note 69: its left channel
  // from 0.1 s to 0.6 s.
  std::vector<float> Rendered(const std::string& bank, int slot, const std::string& name) {
    const std::string out = PathOf("rendered");
    const std::string command = std::string(TAVREL_BINARY) + " --render " + PathOf(bank) +
                                " --out " + out + " --note 69 --seconds 1 >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    char file[64];
    std::snprintf(file, sizeof file, "/%02d %s.wav", slot, name.c_str());
    WavSound sound;
    std::string reason;
    EXPECT_TRUE(WavRead((out + file).c_str(), sound, &reason)) << reason;
    std::vector<float> left;
    for (int i = sound.sampleRate / 10; i < sound.sampleRate * 6 / 10; ++i)
      left.push_back(sound.samples.at(static_cast<size_t>(i) * sound.channels));
    return left;
  }

  JackServer server_;
  JackPeer peer_;
  Ears ears_;
};

TEST_F(PluginJack, AClickOnAVoiceThenANotePlaysItInThePlugIn) {
  WriteBytes("START.480", BankFileBytes({{"Low", SineVoiceBytes(1)}, {"High", SineVoiceBytes(3)}}));
  ProgramProcess jalv;
  ASSERT_EQ(StartJalvHeard(jalv, peer_, ears_), "");

  LaunchOptions options;
  options.args = {"--midi-out", kJalvName};
  ASSERT_NO_FATAL_FAILURE(Launch(options));
  OpenBank("START.480");
  SelectVoice(1, 2);  // its voice message and program 100 go to the plug-in
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  peer_.Send({0x90, 69, 100});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // past the attack
  ears_.Clear();
  const std::vector<float> heard = ears_.Wait(static_cast<size_t>(ears_.Rate() / 2));
  peer_.Send({0x80, 69, 0});
  ASSERT_EQ(heard.size(), static_cast<size_t>(ears_.Rate() / 2));

  const std::vector<float> high = Rendered("START.480", 2, "High");
  const std::vector<float> low = Rendered("START.480", 1, "Low");
  const double heardHz = PitchHz(heard, ears_.Rate());
  const double highHz = PitchHz(high, kWavSampleRate);
  ASSERT_GT(std::fabs(1200 * std::log2(highHz / PitchHz(low, kWavSampleRate))), 100)
      << "the two voices sound apart";
  EXPECT_NEAR(1200 * std::log2(heardHz / highHz), 0.0, 1.0)
      << heardHz << " Hz, --render " << highHz << " Hz";
  EXPECT_NEAR(Peak(heard), Peak(high), 0.05 * Peak(high));

  ChooseFromFileMenu(FileItem::kQuit);
  EXPECT_EQ(WaitExit(), 0);
}

}  // namespace
