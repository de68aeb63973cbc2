/*
 * Tests the choice of SDL audio driver in steps: a choice from plain facts, the reading of
 * client.conf text, and the search of the environment and files that yields those facts. The table
 * tests pass in plain values, so the machine they run on has no say. The fixture tests point the
 * environment at an empty directory, add one thing at a time and compare with the facts found
 * before anything was added. The last test opens a real device through SDL to see that a driver
 * named by the user wins.
 */
#include "platform/sdl/sound_server.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "driver/scoped_env.h"
#include "driver/temp_dir.h"
#include "platform/audio.h"
#include "platform/sdl/sdl_audio.h"

namespace {

// SDL 2.26's compiled-in order on Debian, with the two it uses only by name.
constexpr const char* kSdlDrivers[] = {"pulseaudio", "alsa", "sndio", "dsp", "disk", "dummy"};
// Has to equal the number of names above: the list is passed as a pointer with this count beside
// it.
constexpr int kSdlDriverCount = 6;

struct DriverCase {
  const char* what;
  const char* userChoice;
  // In order: a server is named, the user's socket is present, a daemon could be started.
  SoundServerFacts facts;
  const char* hint;  // "": SDL's own order
};

// With no server and no choice the hint is the list without "pulseaudio" and without the last two,
// "disk" and "dummy". One true fact or a non-empty user choice is enough for an empty hint.
constexpr DriverCase kDriverCases[] = {
    {"no server anywhere", nullptr, {false, false, false}, "alsa,sndio,dsp"},
    {"an empty SDL_AUDIODRIVER is no choice", "", {false, false, false}, "alsa,sndio,dsp"},
    {"PULSE_SERVER or a configured server", nullptr, {true, false, false}, ""},
    {"the user's socket (PulseAudio or pipewire-pulse)", nullptr, {false, true, false}, ""},
    {"a daemon libpulse would start", nullptr, {false, false, true}, ""},
    {"the user's choice, no server", "pulseaudio", {false, false, false}, ""},
    {"the user's choice, a server", "alsa", {false, true, false}, ""},
};

TEST(SoundServer, DriverOrderForEachEnvironment) {
  for (const DriverCase& c : kDriverCases) {
    // Filled beforehand, so a call that wrote nothing would fail the rows that expect "".
    char out[128] = "unchanged";
    ChooseSdlAudioDrivers(c.userChoice, c.facts, kSdlDrivers, kSdlDriverCount, out, sizeof out);
    EXPECT_STREQ(out, c.hint) << c.what;
  }
}

TEST(SoundServer, DriverListTooLongForItsTextIsLeftToSdl) {
  // "alsa,sndio,dsp" needs 14 characters and a terminator, 15 bytes. In 8 bytes the answer must be
  // empty, since a list cut short would end in half a driver name.
  char out[8];
  ChooseSdlAudioDrivers(nullptr, {}, kSdlDrivers, kSdlDriverCount, out, sizeof out);
  EXPECT_STREQ(out, "");
}

struct ConfCase {
  const char* text;
  bool serverNamed;
  // What the buffer must hold afterwards; "" when no active line names a daemon.
  const char* daemon;
};

// A key with no value names no server. The two auto-connect keys count as one when switched on,
// written as yes or On. A daemon path is reported even beside autospawn = no.
constexpr ConfCase kConfCases[] = {
    // Debian's own file: everything commented out.
    {"; default-server =\n; autospawn = yes\n; daemon-binary = /usr/bin/pulseaudio\n"
     "; auto-connect-localhost = no\n",
     false, ""},
    {"default-server = tcp:studio.local\n", true, ""},
    {"  default-server=unix:/run/user/1000/pulse/native", true, ""},  // no newline at the end
    {"default-server =\n", false, ""},
    {"# default-server = tcp:studio.local\n", false, ""},
    {"auto-connect-localhost = yes\n", true, ""},
    {"auto-connect-display = On\n", true, ""},
    {"auto-connect-display = no\n", false, ""},
    {"autospawn = no\ndaemon-binary = /opt/pulse/bin/pulseaudio\n", false,
     "/opt/pulse/bin/pulseaudio"},
    {"[section]\n.include /etc/other.conf\n", false, ""},
};

TEST(SoundServer, ClientConfNamesAServerOrADaemon) {
  for (const ConfCase& c : kConfCases) {
    SoundServerFacts facts;
    // The old text must be gone after the call, also when the file names no daemon.
    char daemon[64] = "stale";
    ReadPulseClientConf(c.text, facts, daemon, sizeof daemon);
    EXPECT_EQ(facts.serverNamed, c.serverNamed) << c.text;
    EXPECT_STREQ(daemon, c.daemon) << c.text;
    EXPECT_FALSE(facts.socketPresent);
  }
}

// A listening socket at `path`, as a server leaves it.
int ListenAt(const std::string& path) {
  // Returns the listening descriptor, which the caller closes, or -1 when the socket cannot be
  // made or bound. The directory must exist and nothing may stand at the path yet.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // Copies one byte less than the field holds; the zeroed structure supplies the terminator.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  listen(fd, 1);
  return fd;
}

// This machine's own files (/etc/pulse, /run/pulse, /usr/bin/pulseaudio) are
// what they are; what the user's environment points at is the test's.
class SoundServerFiles : public testing::Test {
 protected:
  // Stays the first member: the environment members below take its path in their initialisers, and
  // members are built in the order they are declared.
  TempDir dir_;
  ScopedEnv server_{"PULSE_SERVER", nullptr};
  ScopedEnv conf_{"PULSE_CLIENTCONFIG", nullptr};
  ScopedEnv runtime_{"PULSE_RUNTIME_PATH", nullptr};
  ScopedEnv xdgRuntime_{"XDG_RUNTIME_DIR", dir_.path().c_str()};
  ScopedEnv home_{"HOME", dir_.path().c_str()};
  ScopedEnv configHome_{"XDG_CONFIG_HOME", nullptr};
  // Stays the last member, so the search runs with the environment already redirected and the
  // directory still empty. Whatever is true here comes from the machine itself, and the tests
  // compare with it where they expect no change.
  SoundServerFacts machine_ = FindSoundServerFacts();
};

TEST_F(SoundServerFiles, UserSocketIsFoundAndAFileInItsPlaceIsNot) {
  ASSERT_EQ(mkdir("pulse", 0700), 0);
  // An ordinary file under the socket's name must not count as a server.
  WriteFileBytes("pulse/native", Bytes{'x'});
  EXPECT_EQ(FindSoundServerFacts().socketPresent, machine_.socketPresent);
  // bind fails on a path that exists, so the file has to go before the socket can take its place.
  ASSERT_EQ(unlink("pulse/native"), 0);
  const int fd = ListenAt(dir_.path() + "/pulse/native");
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(FindSoundServerFacts().socketPresent);
  close(fd);
}

TEST_F(SoundServerFiles, RuntimeLinkWithoutXdgRuntimeDir) {
  // Hides the fixture's runtime directory, which leaves the link under the home directory as the
  // way to the socket.
  ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
  ASSERT_EQ(mkdir(".config", 0700), 0);
  ASSERT_EQ(mkdir(".config/pulse", 0700), 0);
  ASSERT_EQ(mkdir("server", 0700), 0);
  ASSERT_EQ(symlink((dir_.path() + "/server").c_str(), ".config/pulse/0123abcd-runtime"), 0);
  // The link now leads to a directory without a socket, and that alone adds nothing.
  EXPECT_EQ(FindSoundServerFacts().socketPresent, machine_.socketPresent);
  // The socket is made in the link's target, so the search has to follow the link to find it.
  const int fd = ListenAt(dir_.path() + "/server/native");
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(FindSoundServerFacts().socketPresent);
  close(fd);
}

TEST_F(SoundServerFiles, ServerNamedByEnvironmentOrUserConf) {
  {
    // Lives in its own block, so that the checks after it cannot succeed through this variable.
    ScopedEnv server("PULSE_SERVER", "tcp:studio.local");
    EXPECT_TRUE(FindSoundServerFacts().serverNamed);
  }
  ASSERT_EQ(mkdir(".config", 0700), 0);
  ASSERT_EQ(mkdir(".config/pulse", 0700), 0);
  ASSERT_EQ(mkdir(".config/pulse/client.conf.d", 0700), 0);
  const std::string line = "default-server = tcp:studio.local\n";
  WriteFileBytes(".config/pulse/client.conf.d/50-studio.conf", Bytes(line.begin(), line.end()));
  EXPECT_TRUE(FindSoundServerFacts().serverNamed);
  // The same text under a name nobody looks for must no longer count. Below, PULSE_CLIENTCONFIG
  // points straight at it and it counts again.
  ASSERT_EQ(rename(".config/pulse/client.conf.d/50-studio.conf", "mine.conf"), 0);
  EXPECT_EQ(FindSoundServerFacts().serverNamed, machine_.serverNamed);
  ScopedEnv conf("PULSE_CLIENTCONFIG", (dir_.path() + "/mine.conf").c_str());
  EXPECT_TRUE(FindSoundServerFacts().serverNamed);
}

// The device opens through the driver the user named, whatever the machine's
// sound servers, and the variable is left as it was.
TEST(SoundServerSdl, UsersDriverStaysTheirs) {
  ResetAudio();
  TempDir dir;
  // "disk" is left out of the order chosen for a machine without a server, so opening through it
  // shows that the user's choice was kept.
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  // The disk driver writes its sound to this file, so it is put where the test's directory takes
  // it.
  ScopedEnv file("SDL_DISKAUDIOFILE", (dir.path() + "/disk.raw").c_str());
  ScopedEnv noServer("PULSE_SERVER", nullptr);
  SetAudioBackend(&kSdlAudio);
  ASSERT_TRUE(AudioOpen()) << AudioFailure();
  EXPECT_STREQ(AudioDriver(), "disk");
  EXPECT_STREQ(std::getenv("SDL_AUDIODRIVER"), "disk");
  ResetAudio();
}

}  // namespace
