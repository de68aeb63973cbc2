#include "platform/sdl/sound_server.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/file_services.h"

namespace {

constexpr int kPathSize = 4096;
constexpr int kConfSize = 16 * 1024;  // client.conf files are a few lines; the rest is not read

// The daemon libpulse starts when no client.conf names another.
constexpr const char* kPulseDaemon = "/usr/bin/pulseaudio";
constexpr const char* kSystemConf = "/etc/pulse/client.conf";
// The system-wide server's sockets (/var/run is /run on most systems).
constexpr const char* kSystemSockets[] = {"/run/pulse/native", "/var/run/pulse/native"};
constexpr const char* kSocketName = "native";

// SDL's pulse backend, and the drivers it tries only when they are named.
constexpr const char* kPulseDriver = "pulseaudio";
constexpr const char* kDriversOnlyNamed[] = {"disk", "dummy"};

// A variable of the environment through the program's one lookup; "" when unset.
std::string EnvironmentText(const char* name) {
  return EnvironmentValue(name).value_or("");
}

bool NonEmpty(const char* text) {
  return text && *text;
}

bool SameWord(const char* a, int length, const char* word) {
  return static_cast<int>(std::strlen(word)) == length && strncasecmp(a, word, length) == 0;
}

// libpulse's yes: 1, y, t, yes, true, on.
bool IsYes(const char* value, int length) {
  for (const char* word : {"1", "y", "t", "yes", "true", "on"})
    if (SameWord(value, length, word)) return true;
  return false;
}

// [begin, end) without the blanks around it.
void Trim(const char*& begin, const char*& end) {
  while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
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

bool PulseServerMayAnswer(const SoundServerFacts& facts) {
  return facts.serverNamed || facts.socketPresent || facts.canAutospawn;
}

void ReadPulseClientConf(const char* text, SoundServerFacts& facts, char* daemon, int daemonSize) {
  if (daemonSize > 0) daemon[0] = '\0';
  for (const char* line = text; *line;) {
    const char* end = std::strchr(line, '\n');
    if (!end) end = line + std::strlen(line);
    const char* next = *end ? end + 1 : end;
    const char* equals = static_cast<const char*>(std::memchr(line, '=', end - line));
    const char* keyBegin = line;
    const char* keyEnd = equals ? equals : end;
    Trim(keyBegin, keyEnd);
    // Comment lines begin with ';' or '#'; sections and includes have no '='.
    if (equals && keyBegin < keyEnd && *keyBegin != ';' && *keyBegin != '#') {
      const char* value = equals + 1;
      const char* valueEnd = end;
      Trim(value, valueEnd);
      const int key = static_cast<int>(keyEnd - keyBegin);
      const int length = static_cast<int>(valueEnd - value);
      if (SameWord(keyBegin, key, "default-server") && length > 0) facts.serverNamed = true;
      if ((SameWord(keyBegin, key, "auto-connect-localhost") ||
           SameWord(keyBegin, key, "auto-connect-display")) &&
          IsYes(value, length))
        facts.serverNamed = true;
      if (SameWord(keyBegin, key, "daemon-binary") && length < daemonSize) {
        std::memcpy(daemon, value, length);
        daemon[length] = '\0';
      }
    }
    line = next;
  }
}

void ChooseSdlAudioDrivers(const char* userChoice, const SoundServerFacts& facts,
                           const char* const* drivers, int count, char* out, int outSize) {
  if (outSize <= 0) return;
  out[0] = '\0';
  if (NonEmpty(userChoice) || PulseServerMayAnswer(facts)) return;
  int used = 0;
  bool any = false;
  for (int i = 0; i < count; ++i) {
    const char* name = drivers[i];
    if (!NonEmpty(name) || std::strcmp(name, kPulseDriver) == 0) continue;
    bool onlyNamed = false;
    for (const char* other : kDriversOnlyNamed) onlyNamed |= std::strcmp(name, other) == 0;
    if (onlyNamed) continue;
    const int n = std::snprintf(out + used, outSize - used, "%s%s", any ? "," : "", name);
    if (n < 0 || n >= outSize - used) {
      out[0] = '\0';  // too long to be whole: SDL's own order
      return;
    }
    used += n;
    any = true;
  }
}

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
