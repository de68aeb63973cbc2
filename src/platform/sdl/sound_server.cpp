// What the sound server's facts mean for SDL's choice of driver; none of it
// asks the system.
#include "platform/sdl/sound_server.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// SDL's pulse backend, and the drivers it tries only when they are named.
constexpr const char* kPulseDriver = "pulseaudio";
constexpr const char* kDriversOnlyNamed[] = {"disk", "dummy"};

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
