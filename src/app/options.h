#pragma once
// The command line of the platform layer: which host and MIDI interface to
// use, screenshots, scale. The program's own logic takes no arguments.
#include <string>

#include "cli/library_cli.h"
#include "cli/render_voices.h"
#include "cli/write_variants.h"
#include "platform/host.h"

struct PlatformOptions {
  bool headless = false;
  int scale = 0;  // 0: the largest that fits the display
  std::string screenshotPath;
  // MIDI: the built-in virtual instrument unless a port is named or created.
  std::string midiIn, midiOut;  // parts of existing ports' names
  bool midiPorts = false;       // create the program's own ports
  // Sound of the built-in instrument.
  bool noAudio = false;
  std::string recordAudioPath;
  // --render: no window, one WAV per voice.
  bool render = false;
  RenderRequest renderRequest;
  bool renderOnly = false;  // an option that belongs to --render was given
  // --find, --scan, ...: no window, one question to the library.
  LibraryRequest library;
  // --mutate, --evolve: no window, a bank of variants.
  VariantRequest variantRequest;
  bool variantOnly = false;  // --amount or --count was given
};

// --midi-out's name for the built-in instrument.
constexpr char kBuiltinOutputName[] = "builtin";
// The built-in instrument's sound device is closed after this much silence
// (an open device wakes the process at every buffer, 187 times a second),
// and opened again by the next note.
constexpr int kAudioIdleCloseMs = 5000;

// What the last ParsePlatformOptions took from the command line.
const PlatformOptions& ParsedPlatformOptions();

// What an option's apply function returns.
constexpr int kOptionGoOn = -1;      // parse the next argument
constexpr int kOptionBadValue = 64;  // the value is not acceptable (usage error)
// Anything else: end at once with that exit status (--help, --version).

struct OptionRow {
  const char* name;       // "--scale"
  const char* valueName;  // "N" when the option takes a value, else nullptr; "DIR..." takes
                          // every argument after it up to the next option
  const char* help;
  int (*apply)(const char* value);
};

// Parses argv; prints help, version or an error itself. Returns kOptionGoOn,
// or the exit status to end with at once (64 for a usage error).
int ParsePlatformOptions(int argc, char** argv);

void ResetPlatformOptions();

// Parses the options, installs the backends and runs the program.
int RunFromCommandLine(int argc, char** argv);

// The program's start as the parsed options ask, on a host of the caller's
// choice (the window's, the headless one, or one that wraps them): the
// backends, the sound, the MIDI ports, then the main loop. Returns only when
// the start fails, with the exit status.
int RunProgramOn(const HostBackend* host);
