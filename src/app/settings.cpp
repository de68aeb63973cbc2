/*
 * Carries the options between a text file and the modules that hold them while the program runs.
 * Loading parses the file and hands the values to their owners' setters; saving asks the owners
 * again and formats what they answer. Only the start-up directory is held here, in gStartupDir.
 * MIDI port names are not applied on load but handed back to the caller.
 */
#include "app/settings.h"

#include <cstdio>
#include <cstdlib>

#include "app/audition.h"
#include "app/midi_ports.h"
#include "app/recorder.h"
#include "files/file_commands.h"
#include "files/file_selector.h"
#include "midi/split_thru.h"
#include "platform/file_services.h"

namespace {

constexpr char kConfigDir[] = "/tavrel";
constexpr char kOptionsName[] = "/options";
constexpr size_t kOptionsFileMax = 1 << 20;  // what a sane options file stays below

std::string gStartupDir;

// A relative XDG_CONFIG_HOME counts as unset. With HOME=/home/u the result is then
// /home/u/.config/tavrel; an empty result means that options are neither read nor saved.
std::string ConfigDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + kConfigDir;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config" + kConfigDir;
  return {};
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  ByteFileHandle file = OpenByteFile(DiskPath{path});
  if (!file) return false;
  while (!ByteFileAtEnd(file.get()) && text.size() < kOptionsFileMax)
    text += static_cast<char>(ReadByteFromFile(file.get()));
  return !ByteFileReadFailed(file.get());
}

}  // namespace

std::string OptionsFilePath() {
  const std::string dir = ConfigDir();
  return dir.empty() ? dir : dir + kOptionsName;
}

SavedOptions LoadOptionsFile() {
  SavedOptions options;
  const std::string path = OptionsFilePath();
  std::string text;
  // Without a readable file nothing is applied: the modules keep their present settings and the
  // caller gets the defaults.
  if (path.empty() || !ReadWholeFile(path, text)) return options;
  std::vector<OptionsComplaint> complaints;
  ParseOptionsText(text, options, complaints);
  for (const OptionsComplaint& c : complaints)
    std::fprintf(stderr, "tavrel: %s, line %d skipped: %s\n", path.c_str(), c.line,
                 c.reason.c_str());
  SetKeepBackup(options.keepBackup);
  SetThruEnabled(options.midiThru);
  if (!options.startupDir.empty()) {
    // gStartupDir changes only if the directory could be entered; otherwise the next save writes
    // its earlier value.
    if (ChangeDirectory(DiskPath{options.startupDir}))
      gStartupDir = options.startupDir;
    else
      std::fprintf(stderr, "tavrel: cannot start in %s; staying in %s\n",
                   options.startupDir.c_str(), CurrentDiskDirectory().bytes.c_str());
  }
  SetAuditionChoice(options.audition);
  SetRecordedPhrase(options.phrase);
  return options;
}

bool SaveOptionsFile() {
  SavedOptions options;
  options.keepBackup = KeepBackupOn();
  options.midiThru = ThruEnabled();
  options.startupDir = gStartupDir;
  // With the program's own ports in use, both names stay at their defaults.
  if (!OwnMidiPortsInUse()) {
    options.midiIn = MidiInInUse();
    options.midiOut = MidiOutInUse();
  }
  options.audition = ChosenAudition();
  options.phrase = RecordedPhrase();
  const std::string dir = ConfigDir();
  if (dir.empty() || !MakeDirectories(DiskPath{dir})) return false;
  ByteFileHandle file = CreateByteFile(DiskPath{dir + kOptionsName});
  if (!file) return false;
  for (char c : FormatOptionsText(options)) WriteByteToFile(file.get(), static_cast<uint8_t>(c));
  return FinishByteFile(std::move(file));
}

// The directory the file selector would list next (the process's own never
// follows the selector).
bool RememberStartupDir() {
  // Set before saving, so the choice holds for this run even when the file cannot be written.
  gStartupDir = SelectorDirectory().bytes;
  return SaveOptionsFile();
}

const std::string& StartupDir() {
  return gStartupDir;
}

// Leaves the options file and the process's current directory alone.
void ResetSettings() {
  gStartupDir.clear();
  SetKeepBackup(false);
  SetThruEnabled(true);
  ResetAudition();
  ResetMidiPorts();
}
