// The main screen's sound status: blank while the built-in instrument has
// its device, and where the picture has room (right of the keyboard
// picture) the word that it has none and where MIDI goes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "driver/session.h"
#include "platform/audio.h"
#include "platform/host.h"
#include "state/midi_ports.h"
#include "window/menu_driver.h"

namespace {

constexpr int kStatusX = 514, kStatusY = 376, kRowHeight = 12;

bool TextShown(const Session& s, int x, int y, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (!GlyphShown(s, x + 8 * static_cast<int>(i), y, static_cast<uint8_t>(text[i]))) return false;
  return true;
}

// Every pixel right of the keyboard picture, between the buttons and the
// KEEP boxes, black.
bool StatusAreaBlank(const Session& s) {
  for (int y = 350; y < 451; ++y)
    for (int x = 507; x < 640; ++x)
      if (s.Pixel(x, y) != 0) return false;
  return true;
}

void FailToOpenTheDevice() {
  SetAudioBackend(&kNoAudio);
  AudioOpen();
}

TEST(SoundStatus, TheNormalScreenLeavesItsPlaceBlank) {
  Session s;
  s.WaitIdle();
  EXPECT_TRUE(StatusAreaBlank(s));
  s.Run([] { NoteMidiPortsInUse("", "Synth:out"); });  // a port alone says nothing
  EXPECT_TRUE(StatusAreaBlank(s));
}

struct StatusCase {
  const char* out;  // the MIDI output in use
  const char* rows[2];
};

TEST(SoundStatus, NoDeviceIsToldWithWhereMidiGoes) {
  const StatusCase cases[] = {
      {kBuiltInOutput, {"built-in, mute", ""}},
      {"Synth:out", {"Synth:out", ""}},
      {"USB MIDI Interface:port 1", {"USB MIDI Interf", "ace:port 1"}},
  };
  for (const StatusCase& c : cases) {
    Session s;
    s.WaitIdle();
    s.Run([&c] {
      NoteMidiPortsInUse("", c.out);
      FailToOpenTheDevice();
    });
    s.Park();
    EXPECT_TRUE(TextShown(s, kStatusX, kStatusY, "No sound device")) << c.out;
    EXPECT_TRUE(TextShown(s, kStatusX, kStatusY + kRowHeight, "MIDI out:")) << c.out;
    EXPECT_TRUE(TextShown(s, kStatusX, kStatusY + 2 * kRowHeight, c.rows[0])) << c.out;
    EXPECT_TRUE(TextShown(s, kStatusX, kStatusY + 3 * kRowHeight, c.rows[1])) << c.out;
  }
}

// Where MIDI goes changes (Midi > Ports): the status follows; a device that
// opens again takes it away.
TEST(SoundStatus, FollowsTheOutputAndGoesWithTheDevice) {
  Session s;
  s.WaitIdle();
  s.Run(FailToOpenTheDevice);
  EXPECT_TRUE(TextShown(s, kStatusX, kStatusY + 2 * kRowHeight, "built-in, mute"));
  s.Run([] { NoteMidiPortsInUse("", "Synth:out"); });
  EXPECT_TRUE(TextShown(s, kStatusX, kStatusY + 2 * kRowHeight, "Synth:out     "));
  s.Run([] {
    SetAudioBackend(&kClockAudio);
    AudioOpen();
  });
  EXPECT_TRUE(StatusAreaBlank(s));
  s.Run(AudioClose);
}

// The open at start-up fails on the seam's own thread: what it wakes finds
// the seam closed and the main screen says so without any input.
TEST(SoundStatus, AFailedBackgroundOpenIsShownByItsWake) {
  Session s;
  s.WaitIdle();
  s.Run([] {
    SetAudioBackend(&kNoAudio);
    AudioOpenInBackground(nullptr, [](const char*) { HostWake(); });
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!TextShown(s, kStatusX, kStatusY, "No sound device") &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(TextShown(s, kStatusX, kStatusY, "No sound device"));
  s.Run(AudioClose);
}

}  // namespace
