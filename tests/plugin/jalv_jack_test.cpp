// The plug-in under jalv on a JACK server of its own (the dummy backend):
// a voice message, its program and a note in through JACK MIDI, its sound
// out through JACK audio, heard at the note's pitch.
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/voice_fields.h"
#include "driver/sine_voice.h"
#include "midi/voice_dump_codec.h"
#include "platform/rtmidi_jack.h"
#include "plugin/jack_ears.h"
#include "plugin/plugin_uris.h"

namespace {

class Jack : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* why = JalvUnavailable()) GTEST_SKIP() << why;
    ASSERT_TRUE(server_.Start()) << "jackd did not answer";
    ASSERT_TRUE(peer_.Open("plugin_keyboard"));
    ASSERT_TRUE(ears_.Open());
  }
  JackServer server_;
  JackPeer peer_;
  Ears ears_;
};

TEST_F(Jack, ThePlugInUnderJalvPlaysWhatComesInThroughJack) {
  ProgramProcess jalv;
  ASSERT_EQ(StartJalvHeard(jalv, peer_, ears_), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the graph carries them

  ears_.Clear();
  const std::vector<float> before = ears_.Wait(4800);
  float quiet = 0;
  for (float x : before) quiet = std::fmax(quiet, std::fabs(x));
  EXPECT_EQ(quiet, 0.0f) << "silent before a note";

  Bytes message(kVoiceDumpBytes);
  BuildVoiceDump(SineVoice(), 0, message.data());
  peer_.Send(message);
  peer_.Send({0xC0, 100});
  peer_.Send({0x90, 69, 100});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // past the attack
  ears_.Clear();
  const std::vector<float> note = ears_.Wait(static_cast<size_t>(ears_.Rate()));
  ASSERT_GE(note.size(), static_cast<size_t>(ears_.Rate() / 2));
  float peak = 0;
  for (float x : note) peak = std::fmax(peak, std::fabs(x));
  EXPECT_GT(peak, 0.05f);
  EXPECT_NEAR(1200 * std::log2(PitchHz(note, ears_.Rate()) / 440.0), 0.0, 0.05);
  peer_.Send({0x80, 69, 0});
}

}  // namespace
