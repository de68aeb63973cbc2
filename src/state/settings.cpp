/*
 * Moves the options between the options file and the parts of the program that use them.
 * LoadOptionsFile hands each value to its owner, and SaveOptionsFile asks the owners for their
 * present values; the start-up directory, the phrase and the inverted selection are held here.
 * KeepWindowPlace and KeepControllerMappings compare the present state with gInFile and rewrite
 * just their own lines, so other options changed during the run are not saved along with them.
 * LoadOptionsFile must run first for that comparison to reflect the file.
 */
#include "state/settings.h"

#include <algorithm>
#include <cstdio>

#include "editor/midi_learn.h"
#include "files/file_commands.h"
#include "files/file_selector.h"
#include "midi/split_thru.h"
#include "platform/file_services.h"
#include "platform/host.h"
#include "platform/state_files.h"
#include "state/audition.h"
#include "state/midi_ports.h"

namespace {

constexpr char kOptionsName[] = "options";
constexpr size_t kOptionsFileMax = 1 << 20;  // what a sane options file stays below

// Set only after the change to that directory has worked, or by RememberStartupDir. While empty,
// no "startup-dir" line is written.
std::string gStartupDir;
// The options as the file holds them (read at start, or saved since): what
// is written back when only the window's place changed.
SavedOptions gInFile;
// Recorded, or read from the options file.
std::vector<PhraseEvent> gPhrase;
bool gInvertedSelection = false;

}  // namespace

std::string OptionsFilePath() {
  const std::string dir = StateDirectory(XdgBase::Config);
  // Without this test an empty directory would give "/options", a file at the root.
  return dir.empty() ? dir : dir + "/" + kOptionsName;
}

SavedOptions LoadOptionsFile() {
  SavedOptions options;
  const std::string path = OptionsFilePath();
  std::string text;
  // With no file nothing is applied: the owners keep their values and the caller gets the
  // defaults.
  if (ReadStateFile(path, kOptionsFileMax, text) == StateRead::Missing) return options;
  std::vector<OptionsComplaint> complaints;
  ParseOptionsText(text, options, complaints);
  for (const OptionsComplaint& c : complaints)
    std::fprintf(stderr, "tavrel: %s, line %d skipped: %s\n", path.c_str(), c.line,
                 c.reason.c_str());
  SetKeepBackup(options.keepBackup);
  SetThruEnabled(options.midiThru);
  gInvertedSelection = options.invertedSelection;
  if (!options.startupDir.empty()) {
    if (ChangeDirectory(DiskPath{options.startupDir}))
      gStartupDir = options.startupDir;
    else
      std::fprintf(stderr, "tavrel: cannot start in %s; staying in %s\n",
                   options.startupDir.c_str(), CurrentDiskDirectory().bytes.c_str());
  }
  SetAuditionChoice(options.audition);
  gPhrase = options.phrase;
  const WindowPlace& w = options.window;
  HostPlaceNextWindow({w.set, w.x, w.y, w.width, w.height, w.fullScreen});
  SetControllerMappings(options.learn);
  gInFile = options;
  // Read back after SetControllerMappings, so that KeepControllerMappings compares with the list
  // as its owner holds it and sees a difference only after a later change.
  gInFile.learn = ControllerMappings();
  return options;
}

bool SaveOptionsFile() {
  SavedOptions options;
  options.keepBackup = KeepBackupOn();
  options.midiThru = ThruEnabled();
  options.invertedSelection = gInvertedSelection;
  options.startupDir = gStartupDir;
  // While the program's own ports are in use both names stay empty, and FormatOptionsText then
  // writes neither line.
  if (!OwnMidiPortsInUse()) {
    options.midiIn = MidiInInUse();
    options.midiOut = MidiOutInUse();
  }
  options.audition = ChosenAudition();
  options.phrase = gPhrase;
  options.window = gInFile.window;
  options.learn = ControllerMappings();
  const HostWindowPlace now = HostWindowPlacement();
  // The place from the file stands unless the host can tell a present one.
  if (now.set) options.window = {true, now.x, now.y, now.width, now.height, now.fullScreen};
  gInFile = options;
  return WriteStateFile(StateDirectory(XdgBase::Config), kOptionsName, FormatOptionsText(options));
}

void KeepWindowPlace() {
  const HostWindowPlace now = HostWindowPlacement();
  const WindowPlace& was = gInFile.window;
  if (!now.set || (was.set && was.x == now.x && was.y == now.y && was.width == now.width &&
                   was.height == now.height && was.fullScreen == now.fullScreen))
    return;
  const WindowPlace place = {true, now.x, now.y, now.width, now.height, now.fullScreen};
  std::string text;
  if (ReadStateFile(OptionsFilePath(), kOptionsFileMax, text) != StateRead::Read) text.clear();
  // gInFile follows only a write that worked; after a failure the next call still sees the
  // difference and tries again.
  if (WriteStateFile(StateDirectory(XdgBase::Config), kOptionsName, WithWindowPlace(text, place)))
    gInFile.window = place;
}

void KeepControllerMappings() {
  const std::vector<ControllerMapping>& now = ControllerMappings();
  const std::vector<ControllerMapping>& was = gInFile.learn;
  // Given both ends, std::equal also compares the lengths. The order counts: the same bindings in
  // another order are written anew.
  if (std::equal(now.begin(), now.end(), was.begin(), was.end(),
                 [](const ControllerMapping& a, const ControllerMapping& b) {
                   return a.channel == b.channel && a.number == b.number && a.field == b.field;
                 }))
    return;
  std::string text;
  if (ReadStateFile(OptionsFilePath(), kOptionsFileMax, text) != StateRead::Read) text.clear();
  if (WriteStateFile(StateDirectory(XdgBase::Config), kOptionsName,
                     WithControllerMappings(text, now)))
    gInFile.learn = now;
}

void SetInvertedSelection(bool on) {
  gInvertedSelection = on;
}

bool InvertedSelectionOn() {
  return gInvertedSelection;
}

// The directory the file selector would list next (the process's own never
// follows the selector).
bool RememberStartupDir() {
  gStartupDir = SelectorDirectory().bytes;
  // Saves all the options in use, not the directory alone.
  return SaveOptionsFile();
}

const std::string& StartupDir() {
  return gStartupDir;
}

// The caller changes the phrase in place; it reaches the file only with the next SaveOptionsFile.
std::vector<PhraseEvent>& PhraseInUse() {
  return gPhrase;
}

void ResetSettings() {
  gStartupDir.clear();
  gInFile = SavedOptions{};
  gPhrase.clear();
  gInvertedSelection = false;
  // This value and the next repeat the defaults of SavedOptions by hand. As LoadOptionsFile
  // applies nothing when there is no file, a default changed there must be changed here too.
  SetKeepBackup(false);
  SetThruEnabled(true);
  ResetAudition();
  ResetMidiPorts();
}
