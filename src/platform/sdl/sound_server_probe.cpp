// Where libpulse looks for a server: its variables, its client.conf files and
// its sockets.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/environment.h"
#include "platform/sdl/sound_server.h"

namespace {

constexpr int kPathSize = 4096;
constexpr int kConfSize = 16 * 1024;  // client.conf files are a few lines; the rest is not read

// The daemon libpulse starts when no client.conf names another.
constexpr const char* kPulseDaemon = "/usr/bin/pulseaudio";
constexpr const char* kSystemConf = "/etc/pulse/client.conf";
// The system-wide server's sockets (/var/run is /run on most systems).
constexpr const char* kSystemSockets[] = {"/run/pulse/native", "/var/run/pulse/native"};
constexpr const char* kSocketName = "native";

// A variable of the environment through the program's one lookup; "" when unset.
std::string EnvironmentText(const char* name) {
  return EnvironmentValue(name).value_or("");
}

bool NonEmpty(const char* text) {
  return text && *text;
}

bool IsSocket(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISSOCK(info.st_mode);
}

bool JoinPath(char* out, const char* directory, const char* name) {
  const int n = std::snprintf(out, kPathSize, "%s/%s", directory, name);
  return n > 0 && n < kPathSize;
}

bool IsExecutable(const char* path) {
  return NonEmpty(path) && access(path, X_OK) == 0;
}

// One client.conf file's text; a daemon it names that is there to be run
// makes autospawn possible too.
void ReadConfFile(const char* path, SoundServerFacts& facts, bool& daemonFound) {
  FILE* file = std::fopen(path, "r");
  if (!file) return;
  char text[kConfSize + 1];
  const size_t n = std::fread(text, 1, kConfSize, file);
  std::fclose(file);
  text[n] = '\0';
  char daemon[kPathSize];
  ReadPulseClientConf(text, facts, daemon, sizeof daemon);
  if (IsExecutable(daemon)) daemonFound = true;
}

// A conf file and the *.conf files of its ".d" directory beside it.
void ReadConfWithDirectory(const char* path, SoundServerFacts& facts, bool& daemonFound) {
  ReadConfFile(path, facts, daemonFound);
  char directory[kPathSize];
  if (std::snprintf(directory, sizeof directory, "%s.d", path) >= kPathSize) return;
  DIR* dir = opendir(directory);
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const size_t length = std::strlen(entry->d_name);
    if (length < 5 || std::strcmp(entry->d_name + length - 5, ".conf") != 0) continue;
    char file[kPathSize];
    if (JoinPath(file, directory, entry->d_name)) ReadConfFile(file, facts, daemonFound);
  }
  closedir(dir);
}

// libpulse's runtime directory without XDG_RUNTIME_DIR: a link named
// "<machine id>-runtime" in its configuration directory; any such link
// there counts.
bool RuntimeLinkHasSocket(const char* configDirectory) {
  DIR* dir = opendir(configDirectory);
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    const size_t length = std::strlen(entry->d_name);
    if (length < 8 || std::strcmp(entry->d_name + length - 8, "-runtime") != 0) continue;
    char runtime[kPathSize], socket[kPathSize];
    if (JoinPath(runtime, configDirectory, entry->d_name) &&
        JoinPath(socket, runtime, kSocketName) && IsSocket(socket)) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

SoundServerFacts FindSoundServerFacts() {
  SoundServerFacts facts;
  facts.serverNamed = !EnvironmentText("PULSE_SERVER").empty();

  // libpulse's configuration directory: ~/.pulse where it is there, else
  // $XDG_CONFIG_HOME/pulse (~/.config/pulse); both are looked at.
  const std::string homeText = EnvironmentText("HOME"),
                    configHomeText = EnvironmentText("XDG_CONFIG_HOME");
  const char* home = homeText.c_str();
  const char* configHome = configHomeText.c_str();
  char legacyDirectory[kPathSize] = "", configDirectory[kPathSize] = "";
  if (NonEmpty(home)) std::snprintf(legacyDirectory, sizeof legacyDirectory, "%s/.pulse", home);
  if (NonEmpty(configHome))
    std::snprintf(configDirectory, sizeof configDirectory, "%s/pulse", configHome);
  else if (NonEmpty(home))
    std::snprintf(configDirectory, sizeof configDirectory, "%s/.config/pulse", home);

  bool daemonFound = IsExecutable(kPulseDaemon);
  if (const std::string conf = EnvironmentText("PULSE_CLIENTCONFIG"); !conf.empty())
    ReadConfWithDirectory(conf.c_str(), facts, daemonFound);
  char path[kPathSize];
  for (const char* directory : {legacyDirectory, configDirectory})
    if (*directory && JoinPath(path, directory, "client.conf"))
      ReadConfWithDirectory(path, facts, daemonFound);
  ReadConfWithDirectory(kSystemConf, facts, daemonFound);

  const std::string runtimeText = EnvironmentText("PULSE_RUNTIME_PATH"),
                    xdgRuntimeText = EnvironmentText("XDG_RUNTIME_DIR");
  const char* runtimePath = runtimeText.c_str();
  const char* xdgRuntime = xdgRuntimeText.c_str();
  if (NonEmpty(runtimePath) && JoinPath(path, runtimePath, kSocketName) && IsSocket(path))
    facts.socketPresent = true;
  if (NonEmpty(xdgRuntime) &&
      std::snprintf(path, sizeof path, "%s/pulse/%s", xdgRuntime, kSocketName) < kPathSize &&
      IsSocket(path))
    facts.socketPresent = true;
  for (const char* socket : kSystemSockets) facts.socketPresent |= IsSocket(socket);
  for (const char* directory : {legacyDirectory, configDirectory})
    if (*directory) facts.socketPresent |= RuntimeLinkHasSocket(directory);

  // libpulse never starts a daemon for root.
  facts.canAutospawn = daemonFound && getuid() != 0;
  return facts;
}
