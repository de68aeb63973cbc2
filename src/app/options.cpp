#include "app/options.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/real_ports.h"
#include "cli/render_voices.h"
#include "core/fatal.h"
#include "explore/explore_random.h"
#include "instrument/virtual_instrument.h"
#include "midi/audition_note.h"
#include "platform/audio.h"
#include "platform/audio_record.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/rtmidi/rtmidi_port.h"
#include "platform/screenshot.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_host.h"
#include "platform/signals.h"
#include "state/audition.h"
#include "state/midi_ports.h"
#include "state/settings.h"
#include "window/main_loop.h"

namespace {

PlatformOptions gPlatformOptions;

constexpr int kUsageError = 64;
constexpr int kCannotCreate = 73;
constexpr int kGoOn = kOptionGoOn;
constexpr int kMaxScale = 8;

int ShowHelp(const char*);
int ShowVersion(const char*) {
  std::printf("tavrel %s\n", TAVREL_VERSION);
  return 0;
}
int SetHeadless(const char*) {
  gPlatformOptions.headless = true;
  return kGoOn;
}
int SetScreenshot(const char* path) {
  gPlatformOptions.screenshotPath = path;
  return kGoOn;
}
int SetScale(const char* value) {
  char* end;
  const long scale = std::strtol(value, &end, 10);
  if (*value == '\0' || *end != '\0' || scale < 1 || scale > kMaxScale) return kOptionBadValue;
  gPlatformOptions.scale = static_cast<int>(scale);
  return kGoOn;
}

int ListMidi(const char*) {
  return ListMidiPorts();
}
int SetMidiIn(const char* name) {
  if (*name == '\0') return kOptionBadValue;
  gPlatformOptions.midiIn = name;
  return kGoOn;
}
int SetMidiOut(const char* name) {
  if (*name == '\0') return kOptionBadValue;
  gPlatformOptions.midiOut = name;
  return kGoOn;
}
int SetMidiPorts(const char*) {
  gPlatformOptions.midiPorts = true;
  return kGoOn;
}
int SetNoAudio(const char*) {
  gPlatformOptions.noAudio = true;
  return kGoOn;
}
int SetRecordAudio(const char* path) {
  if (*path == '\0') return kOptionBadValue;
  gPlatformOptions.recordAudioPath = path;
  return kGoOn;
}
int SetRender(const char* file) {
  if (*file == '\0') return kOptionBadValue;
  gPlatformOptions.render = true;
  gPlatformOptions.renderRequest.file = file;
  return kGoOn;
}
// --render's directory, or the bank file --mutate and --evolve write.
int SetRenderOut(const char* dir) {
  if (*dir == '\0') return kOptionBadValue;
  gPlatformOptions.renderRequest.outDir = dir;
  gPlatformOptions.variantRequest.out = dir;
  gPlatformOptions.library.out = dir;
  return kGoOn;
}
int SetRenderNote(const char* value) {
  char* end;
  const long note = std::strtol(value, &end, 10);
  if (*value == '\0' || *end != '\0' || note < 0 || note > 127) return kOptionBadValue;
  gPlatformOptions.renderRequest.note = static_cast<int>(note);
  gPlatformOptions.renderOnly = true;
  return kGoOn;
}
int SetRenderSeconds(const char* value) {
  char* end;
  const double seconds = std::strtod(value, &end);
  if (*value == '\0' || *end != '\0' || !(seconds >= 0 && seconds <= 10)) return kOptionBadValue;
  gPlatformOptions.renderRequest.seconds = seconds;
  gPlatformOptions.renderOnly = true;
  return kGoOn;
}

// The library's questions and actions: one a run.
int SetLibraryRequest(LibraryAction action, LibraryQuestion question, const char* text) {
  LibraryRequest& r = gPlatformOptions.library;
  if (r.action != LibraryAction::None && (r.action != action || r.question != question))
    return kOptionBadValue;
  r.action = action;
  r.question = question;
  if (text) r.text = text;
  return kGoOn;
}
template <LibraryQuestion question>
int AskLibraryOption(const char* value) {
  if (QuestionRow(question).asked == LibraryAsked::Voice && *value == '\0') return kOptionBadValue;
  return SetLibraryRequest(LibraryAction::Ask, question, value);
}
// A question's option, as its row in the library's table has it.
template <LibraryQuestion question>
constexpr OptionRow QuestionOption() {
  const LibraryQuestionRow& row = QuestionRow(question);
  return {row.option, row.valueName, row.help, AskLibraryOption<question>};
}
int AddScanFolder(const char* folder) {
  if (*folder == '\0') return kOptionBadValue;
  gPlatformOptions.library.folders.push_back(folder);
  return SetLibraryRequest(LibraryAction::Scan, LibraryQuestion::Find, nullptr);
}
int AddForgetFolder(const char* folder) {
  if (*folder == '\0') return kOptionBadValue;
  gPlatformOptions.library.folders.push_back(folder);
  return SetLibraryRequest(LibraryAction::Forget, LibraryQuestion::Find, nullptr);
}
int SetLibraryFormat(const char* format) {
  const std::string_view f = format;
  if (f != "tsv" && f != "json") return kOptionBadValue;
  gPlatformOptions.library.json = f == "json";
  return kGoOn;
}
int SetRescan(const char*) {
  return SetLibraryRequest(LibraryAction::Rescan, LibraryQuestion::Find, nullptr);
}
// TAG FILE[:SLOT]...: the first value is the tag, the others its voices.
template <LibraryAction action>
int AddTagValue(const char* value) {
  LibraryRequest& r = gPlatformOptions.library;
  if (*value == '\0') return kOptionBadValue;
  const bool first = r.action == LibraryAction::None;
  const int status = SetLibraryRequest(action, LibraryQuestion::Find, first ? value : nullptr);
  if (status == kGoOn && !first) r.voices.push_back(value);
  return status;
}
int SetTags(const char*) {
  return SetLibraryRequest(LibraryAction::Tags, LibraryQuestion::Find, nullptr);
}
int SetLibraryFolders(const char*) {
  return SetLibraryRequest(LibraryAction::Folders, LibraryQuestion::Find, nullptr);
}
int SetVariants(VariantKind kind, const char* source) {
  VariantRequest& r = gPlatformOptions.variantRequest;
  if (r.kind != VariantKind::None || !ParseVariantSource(source, r)) return kOptionBadValue;
  if (kind == VariantKind::Mutate && r.slots.size() > 1) return kOptionBadValue;  // one voice
  r.kind = kind;
  return kGoOn;
}
int SetMutate(const char* source) {
  return SetVariants(VariantKind::Mutate, source);
}
int SetEvolve(const char* source) {
  return SetVariants(VariantKind::Evolve, source);
}
int SetAmount(const char* value) {
  char* end;
  const double percent = std::strtod(value, &end);
  if (*value == '\0' || (*end != '\0' && std::strcmp(end, "%") != 0) ||
      !(percent >= 0 && percent <= 100))
    return kOptionBadValue;
  gPlatformOptions.variantRequest.amount = percent / 100;
  gPlatformOptions.variantOnly = true;
  return kGoOn;
}
int SetCount(const char* value) {
  char* end;
  const long count = std::strtol(value, &end, 10);
  if (*value == '\0' || *end != '\0' || count < 1 || count > kSlotCount) return kOptionBadValue;
  gPlatformOptions.variantRequest.count = static_cast<int>(count);
  gPlatformOptions.variantOnly = true;
  return kGoOn;
}
// Digits only, 0 to 2^64 - 1: no sign, no blank, no number past the range.
int SetSeed(const char* value) {
  if (*value < '0' || *value > '9') return kOptionBadValue;
  char* end;
  errno = 0;
  const unsigned long long seed = std::strtoull(value, &end, 10);
  if (*end != '\0' || errno == ERANGE) return kOptionBadValue;
  SeedExploreRandom(static_cast<uint64_t>(seed));
  return kGoOn;
}

// One row per option; the usage text is made from this table.
constexpr OptionRow kOptionTable[] = {
    {"--headless", nullptr, "run without a window (for automation)", SetHeadless},
    {"--screenshot", "FILE", "write the screen as PNG at exit and on SIGUSR1", SetScreenshot},
    {"--scale", "N", "window scale 1 to 8 (default: the largest that fits)", SetScale},
    {"--list-midi", nullptr, "list the MIDI ports and exit", ListMidi},
    {"--midi-in", "NAME", "take MIDI in from the port whose name contains NAME", SetMidiIn},
    {"--midi-out", "NAME",
     "send MIDI out to the port whose name contains NAME (builtin: the built-in instrument)",
     SetMidiOut},
    {"--midi-ports", nullptr, "create MIDI ports named Tavrel for a patchbay to connect",
     SetMidiPorts},
    {"--no-audio", nullptr, "keep the built-in instrument silent (no sound device)", SetNoAudio},
    {"--record-audio", "FILE", "write what the built-in instrument sounds to FILE (WAV)",
     SetRecordAudio},
    {"--render", "FILE", "no window: render each voice of FILE (bank or SysEx) as a WAV",
     SetRender},
    {"--out", "DIR",
     "--render: the directory the WAV files go into (made when missing); --mutate, --evolve: "
     "the bank file written; a library question: its first 16 voices as a bank (FILE.480) or "
     "all as SysEx",
     SetRenderOut},
    {"--note", "N", "--render: the note each voice holds (default 60)", SetRenderNote},
    {"--seconds", "S", "--render: how long it is held before its release (default 2)",
     SetRenderSeconds},
    {"--mutate", "FILE[:SLOT]",
     "no window: write --count mutations of voice SLOT (default 1) of FILE into the bank --out",
     SetMutate},
    {"--evolve", "FILE[:SLOTS]",
     "no window: write --count children of voices SLOTS (as 1,4,9) of FILE into the bank --out",
     SetEvolve},
    {"--amount", "P", "--mutate, --evolve: how far each field may move, per cent (default 10)",
     SetAmount},
    {"--count", "N", "--mutate, --evolve: how many variants, 1 to 16 (default 16)", SetCount},
    {"--seed", "N", "draw every random voice from seed N (default: from the clock)", SetSeed},
    QuestionOption<LibraryQuestion::Find>(),
    QuestionOption<LibraryQuestion::Duplicates>(),
    QuestionOption<LibraryQuestion::SameNames>(),
    QuestionOption<LibraryQuestion::Near>(),
    QuestionOption<LibraryQuestion::Like>(),
    QuestionOption<LibraryQuestion::Tagged>(),
    QuestionOption<LibraryQuestion::List>(),
    QuestionOption<LibraryQuestion::Category>(),
    {"--scan", "DIR...", "add folders to the library and scan them", AddScanFolder},
    {"--rescan", nullptr, "scan every folder of the library again", SetRescan},
    {"--library-folders", nullptr, "list the library's folders", SetLibraryFolders},
    {"--format", "FORMAT",
     "the library's rows as tsv (tab-separated, the default) or json (an array of objects, "
     "with each voice's tags)",
     SetLibraryFormat},
    {"--forget-folder", "DIR...", "take folders and their voices out of the library",
     AddForgetFolder},
    {"--tag", "TAG FILE[:SLOT]...",
     "give the voices TAG, in the library by their sound's fingerprint (a list's order)",
     AddTagValue<LibraryAction::Tag>},
    {"--untag", "TAG FILE[:SLOT]...", "take TAG from the voices",
     AddTagValue<LibraryAction::Untag>},
    {"--tags", nullptr, "list the library's tags, each with how many voices carry it", SetTags},
    {"--help", nullptr, "show this help and exit", ShowHelp},
    {"--version", nullptr, "show the version and exit", ShowVersion},
};

void PrintUsage(FILE* out) {
  std::fputs(
      "Usage: tavrel [OPTION]...\n"
      "A voice librarian and editor for a two-operator FM synthesizer.\n\n",
      out);
  for (const OptionRow& row : kOptionTable) {
    std::string left = row.name;
    if (row.valueName) left = left + " " + row.valueName;
    std::fprintf(out, "  %-18s %s\n", left.c_str(), row.help);
  }
  std::fputs(
      "\nWithout a MIDI option the built-in virtual instrument plays the voices\n"
      "through the sound device, and every audition plays middle C for half a\n"
      "second; F12 in the window makes it send a bulk dump of its five voice\n"
      "memories (the key belongs to the instrument and never reaches the program).\n"
      "--midi-in NAME --midi-out builtin lets a keyboard play it.\n"
      "--render takes the first 16 voices of a bank file, as File > Open does, and\n"
      "exits 0 when done, 66 when FILE cannot be read, 65 when it holds no voice,\n"
      "73 when DIR or a WAV file cannot be made. --record-audio writes only a\n"
      "regular file; when the disk is full, the recording ends there and the exit\n"
      "status is 73. --mutate and --evolve\n"
      "take --out FILE.480, the bank they write, and exit as --render does (65:\n"
      "the file holds no such voice).\n"
      "The library's options print tab-separated rows (path, slot, name,\n"
      "fingerprint, distance) and exit 0 when done, 65 when FILE holds no voice\n"
      "SLOT (from 1), 66 when FILE or the library cannot be read. The library\n"
      "is $XDG_DATA_HOME/tavrel/library.sqlite (~/.local/share/tavrel/...).\n",
      out);
}

int ShowHelp(const char*) {
  PrintUsage(stdout);
  return 0;
}

int UsageError(const std::string& line) {
  std::fprintf(stderr, "tavrel: %s\n", line.c_str());
  PrintUsage(stderr);
  return kUsageError;
}

const OptionRow* FindOption(const char* name) {
  for (const OptionRow& row : kOptionTable)
    if (std::strcmp(row.name, name) == 0) return &row;
  return nullptr;
}

void WriteScreenshot() {
  std::string error;
  if (!WriteSurfacePng(gPlatformOptions.screenshotPath.c_str(), &error))
    std::fprintf(stderr, "tavrel: cannot write screenshot %s: %s\n",
                 gPlatformOptions.screenshotPath.c_str(), error.c_str());
}

bool BuiltinOutput() {
  const PlatformOptions& o = gPlatformOptions;
  return o.midiOut == kBuiltinOutputName || (o.midiIn.empty() && o.midiOut.empty() && !o.midiPorts);
}

// A port named on the command line that cannot be opened ends the program
// before graphics (`--midi-out builtin` names the built-in instrument, which
// a real MIDI in can then play); ports the options file names are taken
// only when the command line names none, and where they are gone the
// built-in instrument plays.
void InstallMidi(const SavedOptions& saved) {
  const PlatformOptions& o = gPlatformOptions;
  if (!o.midiIn.empty() || !o.midiOut.empty() || o.midiPorts) {
    const bool builtin = o.midiOut == kBuiltinOutputName;
    if (builtin) InstallVirtualInstrument();
    if (!builtin || !o.midiIn.empty() || o.midiPorts) {
      if (!OpenMidiPorts({o.midiIn, builtin ? "" : o.midiOut, o.midiPorts}))
        FatalError(kFatalMpuTimeout);
      if (builtin) SetMpuPortPair(&kRtMidiPort, &kVirtualInstrumentPort);
    }
    // The program's own ports are shown by name but never kept in the file:
    // --midi-ports chooses them.
    const std::string out = builtin                            ? std::string(kBuiltInOutput)
                            : o.midiOut.empty() && o.midiPorts ? std::string(kOwnOutClient)
                                                               : o.midiOut;
    NoteMidiPortsInUse(o.midiIn.empty() && o.midiPorts ? kOwnInClient : o.midiIn, out, o.midiPorts);
    return;
  }
  const std::string out = saved.midiOut.empty() ? kBuiltInOutput : saved.midiOut;
  if ((!saved.midiIn.empty() || out != kBuiltInOutput) &&
      kRealMidiPorts.connect(saved.midiIn, out)) {
    NoteMidiPortsInUse(saved.midiIn, out);
    return;
  }
  if (!saved.midiIn.empty() || out != kBuiltInOutput)
    std::fprintf(stderr,
                 "tavrel: the MIDI ports of the options file cannot be opened; the built-in "
                 "instrument plays\n");
  InstallVirtualInstrument();
  NoteMidiPortsInUse("", kBuiltInOutput);
}

// A recording that fails on the way says so once and makes the exit status
// kCannotCreate; the program goes on.
void ReportRecordFailure(const char* reason) {
  std::fprintf(stderr, "tavrel: cannot record to %s any more: %s; the recording ends there\n",
               gPlatformOptions.recordAudioPath.c_str(), reason);
  HostNoteFailureStatus(kCannotCreate);
}

void ReportNoSoundDevice(const char* reason) {
  std::fprintf(stderr, "tavrel: %s; the built-in instrument stays silent\n", reason);
  HostWake();  // the main screen's wait shows it
}

// The device opens on the audio seam's own thread once the first frame is
// shown (the timer runs in the first wait), so neither the window nor
// anything the user does waits for it; MIDI ports are open by then, and what
// the instrument receives meanwhile sounds as soon as the device pulls.
void OpenSoundDevice() {
  const PlatformOptions& o = gPlatformOptions;
  const bool recording = !o.recordAudioPath.empty();
  if (o.noAudio) {
    if (recording) AudioOpenInBackground(nullptr, nullptr);  // the own clock
    return;
  }
  AudioOpenInBackground(recording ? &kClockAudio : nullptr, ReportNoSoundDevice);
}

// The built-in instrument's sound: the desktop's device unless --no-audio
// (also while a real output plays: the Ports popup may choose the
// instrument, and a silent device closes itself); with no device one line
// and silence, or the own clock for a recording. False after a line on
// standard error when the recording cannot start.
bool StartSound() {
  const PlatformOptions& o = gPlatformOptions;
  SetAudioRenderer(RenderVirtualInstrument, nullptr);
  SetAudioIdleClose(kAudioIdleCloseMs);
  const bool recording = !o.recordAudioPath.empty();
  if (recording) {
    std::string reason;
    if (!AudioRecordStart(o.recordAudioPath.c_str(), &reason, ReportRecordFailure)) {
      std::fprintf(stderr, "tavrel: cannot record to %s: %s\n", o.recordAudioPath.c_str(),
                   reason.c_str());
      return false;
    }
  }
  SetAudioBackend(o.noAudio ? &kClockAudio : &kSdlAudio);
  HostSetTimer(kTimerSoundDevice, HostClock::now(), OpenSoundDevice);
  return true;
}

}  // namespace

int ParsePlatformOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const OptionRow* row = FindOption(arg);
    if (!row) return UsageError(std::string("unknown option '") + arg + "'");
    const char* value = nullptr;
    if (row->valueName) {
      if (i + 1 >= argc) return UsageError(std::string("option ") + arg + " needs a value");
      value = argv[++i];
    }
    int status = row->apply(value);
    // A value name ending in "..." takes the arguments up to the next option too.
    const bool more = row->valueName && std::string_view(row->valueName).ends_with("...");
    while (more && status == kGoOn && i + 1 < argc && argv[i + 1][0] != '-')
      status = row->apply(value = argv[++i]);
    if (status == kOptionBadValue)
      return UsageError(std::string("invalid value '") + (value ? value : "") + "' for " + arg);
    if (status != kGoOn) return status;
  }
  return kGoOn;
}

const PlatformOptions& ParsedPlatformOptions() {
  return gPlatformOptions;
}

void ResetPlatformOptions() {
  gPlatformOptions = PlatformOptions{};
}

int RunFromCommandLine(int argc, char** argv) {
  const int status = ParsePlatformOptions(argc, argv);
  if (status != kGoOn) return status;
  const PlatformOptions& o = gPlatformOptions;
  if (o.render) {
    if (o.renderRequest.outDir.empty()) return UsageError("--render needs --out DIR");
    return RenderVoiceFiles(o.renderRequest);
  }
  if (o.renderOnly) return UsageError("--note and --seconds belong to --render");
  if (o.variantRequest.kind != VariantKind::None) {
    if (o.variantRequest.out.empty()) return UsageError("--mutate and --evolve need --out FILE");
    return WriteVoiceVariants(o.variantRequest);
  }
  if (o.variantOnly) return UsageError("--amount and --count belong to --mutate and --evolve");
  if (o.library.action != LibraryAction::None) {
    if (!o.library.out.empty() && o.library.action != LibraryAction::Ask)
      return UsageError(
          "--out belongs to --render, --mutate, --evolve and the library's questions");
    SetHostBackend(&kHeadlessHost);  // no window: a scan's looks wait in the headless host
    return RunLibraryCommand(o.library);
  }
  if (!o.renderRequest.outDir.empty())
    return UsageError("--out belongs to --render, --mutate and --evolve");
  if (!o.recordAudioPath.empty() && !BuiltinOutput())
    return UsageError("--record-audio records the built-in instrument (--midi-out builtin)");
  return RunProgramOn(gPlatformOptions.headless ? &kHeadlessHost : &kSdlHost);
}

int RunProgramOn(const HostBackend* host) {
  SetFatalHandler(HostFatal);
  SetHostBackend(host);
  SetSdlHostScale(gPlatformOptions.scale);
  if (!gPlatformOptions.screenshotPath.empty()) {
    SetHostScreenshotHandler(WriteScreenshot);
    SetHostExitHook(WriteScreenshot);
  }
  // The window opens before the program's first thread: once a process has
  // two, glibc locks the stream at every character read, and the display's
  // input method reads its Compose table a character at a time (twice as
  // long). Without a display, the main screen's start says so as before.
  HostOpenWindow();
  InstallSignalHandlers();
  // Nothing slow may come between the MIDI ports' opening and the main
  // loop's first flush, which throws away what came in before it: the sound
  // device opens after the first frame, on a thread of its own.
  PowerOnVirtualInstrument();
  if (!StartSound()) return kCannotCreate;
  SetMidiPortService(&kRealMidiPorts);
  InstallMidi(LoadOptionsFile());
  SetAuditionNoteSwitch(SetAuditionNote);
  TavrelMain();
}
