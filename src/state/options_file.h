#pragma once
// The options file: "key = value" lines, "#" comments, read at start-up and
// written by "Save options". Turning text into a record and back; no files.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/midi_learn.h"

// What plays after every audition.
enum class AuditionChoice : uint8_t {
  Default,  // the note for the built-in instrument, nothing for a real output
  Note,
  Phrase,
  Nothing,
};

// One recorded MIDI message and when it came, from the start of the phrase.
struct PhraseEvent {
  uint32_t ms;
  uint8_t bytes[3];
  uint8_t count;  // 1 to 3
};

constexpr int kPhraseEventsMax = 4096;
constexpr uint32_t kPhraseMsMax = 60000;  // a phrase lasts up to 60 s

// Where the window was and how large, and whether full screen (set: the
// window was seen; the size is that of the window when not full screen).
struct WindowPlace {
  bool set = false;
  int x = 0, y = 0, width = 0, height = 0;
  bool fullScreen = false;
};

struct SavedOptions {
  bool keepBackup = false;
  bool midiThru = true;
  bool invertedSelection = false;  // the selected voice inverted, not framed
  std::string startupDir;          // empty: where the program is started
  std::string midiIn;              // a port's name; empty: none named
  std::string midiOut;
  AuditionChoice audition = AuditionChoice::Default;
  std::vector<PhraseEvent> phrase;
  WindowPlace window;
  std::vector<ControllerMapping> learn;  // "learn = CH CC FIELD", one line each
};

// A line that was skipped: its number (from 1) and why.
struct OptionsComplaint {
  int line;
  std::string reason;
};

// Reads every line it understands into options (keys not given keep their
// value); damaged and unknown lines are skipped and each is told once.
void ParseOptionsText(std::string_view text, SavedOptions& options,
                      std::vector<OptionsComplaint>& complaints);
std::string FormatOptionsText(const SavedOptions& options);
// The text with its window lines ("window", "full-screen") replaced by
// those of place, every other line kept as it was.
std::string WithWindowPlace(std::string_view text, const WindowPlace& place);
// The text with its "learn" lines replaced by those of mappings.
std::string WithControllerMappings(std::string_view text,
                                   const std::vector<ControllerMapping>& mappings);
