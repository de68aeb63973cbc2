#include "cli/library_cli.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "cli/write_variants.h"
#include "core/voice_data.h"
#include "library/categories.h"
#include "library/library.h"
#include "library/scan.h"
#include "library/scan_job.h"
#include "midi/voice_dump_codec.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/file_services.h"
#include "platform/host.h"

namespace {

constexpr auto kProgressEvery = std::chrono::milliseconds(1000);
constexpr auto kProgressLook = std::chrono::milliseconds(50);

// The length of the UTF-8 sequence at text[at], or 0 where the bytes are
// none (a stray continuation, an overlong form, a surrogate, beyond U+10FFFF).
size_t Utf8Length(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  const uint8_t second = byte(at + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

// A path or name in a row: UTF-8 as it is; a control byte, a byte that is
// no UTF-8 and the backslash itself as \xHH, so that no row breaks and
// every path can be read back byte for byte.
std::string RowPath(const std::string& bytes) {
  std::string row;
  row.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = Utf8Length(bytes, at);
    const auto c = static_cast<uint8_t>(bytes[at]);
    if (length == 0 || c < 0x20 || c == 0x7F || c == '\\') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      row += escaped;
      ++at;
    } else {
      row.append(bytes, at, length);
      at += length;
    }
  }
  return row;
}

void PrintRow(const Library& library, uint32_t v, const float* distance) {
  const LibraryVoice& voice = library.index.voices[v];
  std::printf("%s\t%u\t%s\t%s", RowPath(library.index.files[voice.file].path).c_str(), voice.slot,
              RowPath(Cp437ToUtf8(voice.name.View())).c_str(),
              FormatFingerprint(voice.fingerprint).c_str());
  if (distance) std::printf("\t%.4f", static_cast<double>(*distance));
  std::printf("\n");
}

// A row's text as a JSON string: RowPath's text, its quotes and
// backslashes escaped.
std::string JsonString(const std::string& bytes) {
  std::string json = "\"";
  for (const char c : RowPath(bytes)) {
    if (c == '"' || c == '\\') json += '\\';
    json += c;
  }
  return json + "\"";
}

// The tags of one sound, by tag.
std::vector<std::string> TagsOf(const LibraryIndex& index, VoiceFingerprint fingerprint) {
  std::vector<std::string> tags;
  for (const LibraryTag& t : index.tags)
    if (t.fingerprint == fingerprint) tags.push_back(t.tag);
  return tags;
}

// One JSON object a line in an array: every column of the row, the group
// of Duplicates and Same names (from 1), and the sound's tags.
void PrintJsonAnswer(const Library& library, LibraryQuestion question,
                     const std::vector<LibraryAnswerRow>& rows) {
  const bool distance = QuestionRow(question).distance;
  const bool groups = QuestionRow(question).asked == LibraryAsked::Nothing;
  std::printf("[");
  int group = 1;
  bool first = true;
  for (const LibraryAnswerRow& row : rows) {
    if (row.gap) {
      ++group;
      continue;
    }
    const LibraryVoice& v = library.index.voices[row.voice];
    std::printf("%s\n{\"path\":%s,\"slot\":%u,\"name\":%s,\"fingerprint\":\"%s\"", first ? "" : ",",
                JsonString(library.index.files[v.file].path).c_str(), v.slot,
                JsonString(Cp437ToUtf8(v.name.View())).c_str(),
                FormatFingerprint(v.fingerprint).c_str());
    first = false;
    if (distance) std::printf(",\"distance\":%.4f", static_cast<double>(row.distance));
    if (groups) std::printf(",\"group\":%d", group);
    VoiceCategory category;
    if (CategorizeVoice(library.index, row.voice, category))
      std::printf(",\"category\":\"%s\"", kVoiceCategoryNames[static_cast<int>(category)]);
    std::printf(",\"tags\":[");
    const std::vector<std::string> tags = TagsOf(library.index, v.fingerprint);
    for (size_t t = 0; t < tags.size(); ++t)
      std::printf("%s%s", t ? "," : "", JsonString(Cp437ToUtf8(tags[t])).c_str());
    std::printf("]}");
  }
  std::printf("%s]\n", first ? "" : "\n");
}

// Each tag with its count: a row each, or a JSON array.
void PrintTags(const std::vector<TagCount>& counts, bool json) {
  if (json) std::printf("[");
  for (size_t k = 0; k < counts.size(); ++k) {
    const std::string tag = Cp437ToUtf8(counts[k].tag);
    if (json)
      std::printf("%s\n{\"tag\":%s,\"voices\":%d}", k ? "," : "", JsonString(tag).c_str(),
                  counts[k].voices);
    else
      std::printf("%s\t%d\n", RowPath(tag).c_str(), counts[k].voices);
  }
  if (json) std::printf("%s]\n", counts.empty() ? "" : "\n");
}

// The answer's rows, an empty line for the gap between two groups.
void PrintAnswer(const Library& library, LibraryQuestion question,
                 const std::vector<LibraryAnswerRow>& rows, bool json) {
  if (json) {
    PrintJsonAnswer(library, question, rows);
    return;
  }
  const bool distance = QuestionRow(question).distance;
  for (const LibraryAnswerRow& row : rows) {
    if (row.gap)
      std::printf("\n");
    else
      PrintRow(library, row.voice, distance ? &row.distance : nullptr);
  }
}

void Warn(const std::string& line) {
  ConsoleWarn("tavrel: " + line);
}

bool gLookDue = false;
void NoteLookDue() {
  gLookDue = true;
}

// The scan on its own thread while this one writes its progress to standard
// error once a second, looking at it by the host's timer.
ScanReport ScanWithProgress(const DiskPath& catalogue, const ScanRequest& request) {
  StartScanJob(catalogue, request);
  auto last = HostClock::now();
  while (!ScanJobEnded()) {
    gLookDue = false;
    HostSetTimer(kTimerLibraryScan, HostClock::now() + kProgressLook, NoteLookDue);
    while (!gLookDue) HostIdleWait();
    if (HostClock::now() - last >= kProgressEvery) {
      Warn(FormatScanProgress(ScanJobProgress()));
      last = HostClock::now();
    }
  }
  const ScanReport report = FinishScanJob();
  for (const std::string& line : ListScanReportLines(ScanJobProgress(), report)) Warn(line);
  return report;
}

// A scan that found the catalogue damaged while writing: it is moved aside
// and made again with the folders it still tells (and those asked for),
// and every folder scanned into it once more.
ScanReport RepairAndScanAgain(Library& library, const std::vector<DiskPath>& asked) {
  CatalogueOpening o = RebuildDamagedCatalogue(std::move(library.catalogue), library.path);
  if (!o.notice.empty()) Warn(o.notice);
  library.catalogue = std::move(o.catalogue);
  ScanReport failed;
  failed.failed = true;
  if (!library.catalogue) {
    failed.error = o.error;
    Warn("cannot open the library " + library.path.bytes + ": " + o.error);
    return failed;
  }
  for (const DiskPath& folder : asked) AddCatalogueFolder(*library.catalogue, folder);
  ScanRequest request;
  request.folders = ListCatalogueFolders(*library.catalogue);
  return ScanWithProgress(library.path, request);
}

// Every folder scanned; the voices loaded again when a question follows.
bool ScanAll(Library& library, bool reload) {
  ScanRequest request;
  request.folders = ListCatalogueFolders(*library.catalogue);
  ScanReport report = ScanWithProgress(library.path, request);
  if (report.damaged) report = RepairAndScanAgain(library, {});
  return !report.failed && (!reload || ReloadLibrary(library));
}

// The user's library, scanned first when it is new.
bool Open(Library& library) {
  if (!OpenLibrary(CataloguePath(), library)) {
    Warn("cannot open the library " + library.path.bytes + ": " + library.error);
    return false;
  }
  if (!library.notice.empty()) Warn(library.notice);
  if (library.fresh && !ScanAll(library, true)) return false;
  return true;
}

// The voice FILE[:SLOT] names, and the same voice in the index.
int FindAskedVoice(const Library& library, const std::string& text, LibraryAsk& ask) {
  const VoiceReference ref = ParseVoiceReference(text);
  const DiskPath path = LibraryFolderPath(DiskPath{ref.file});
  const ReadFile read = ReadVoiceFile(path);
  if (!read.file.failure.empty()) {
    Warn("cannot read " + ref.file);
    return kLibraryCannotRead;
  }
  if (ref.slot < 1 || static_cast<size_t>(ref.slot) > read.voices.size()) {
    Warn(ref.file + " holds no voice " + std::to_string(ref.slot));
    return kLibraryNoVoice;
  }
  ask.voice = read.voices[static_cast<size_t>(ref.slot - 1)].data;
  for (uint32_t v = 0; v < library.index.voices.size(); ++v) {
    const LibraryVoice& voice = library.index.voices[v];
    if (voice.slot == ref.slot && library.index.files[voice.file].path == path.bytes) ask.self = v;
  }
  return kLibraryDone;
}

bool EndsWithBankSuffix(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".480";
}

// The answer's voices as a file: a bank of the first 16 (*.480), else
// every one as a voice message on channel 1, one after another.
bool WriteAnswer(const Library& library, const std::vector<LibraryAnswerRow>& rows,
                 const std::string& path) {
  std::vector<VoiceSlot> slots;
  for (const LibraryAnswerRow& row : rows)
    if (!row.gap) {
      const LibraryVoice& v = library.index.voices[row.voice];
      slots.push_back({v.data, v.name});
    }
  if (EndsWithBankSuffix(path)) {
    const int count = static_cast<int>(std::min<size_t>(slots.size(), kSlotCount));
    return WriteBankRecords(path, slots.data(), count);
  }
  ByteFileHandle file = CreateByteFile(DiskPath{path});
  if (!file) return false;
  for (const VoiceSlot& slot : slots) {
    uint8_t message[kVoiceDumpBytes];
    BuildVoiceDump(slot.data, 0, message);
    for (const uint8_t byte : message) WriteByteToFile(file.get(), byte);
  }
  return FinishByteFile(std::move(file));
}

int RunQuestion(const Library& library, const LibraryRequest& request) {
  LibraryAsk ask;
  ask.question = request.question;
  ask.count = kLibraryRows;
  switch (QuestionRow(request.question).asked) {
    case LibraryAsked::Text:
      // A character the names' code page lacks is in no name: no row, where
      // a mark in its place would find every name that holds the mark.
      if (VoiceCategory category; request.question == LibraryQuestion::Category &&
                                  !ParseVoiceCategory(request.text, category)) {
        Warn("no category " + request.text +
             ": Keys, Organ, Brass, Reed/Wind, Strings, Pad, Bass, Lead, Bell/Mallet, Pluck, "
             "Percussion, FX");
        return kLibraryNoVoice;
      }
      if (request.question == LibraryQuestion::Find) {
        if (!Utf8ToCp437Exact(request.text, ask.text)) return kLibraryDone;
      } else {
        ask.text = Utf8ToCp437Marked(request.text, '?');
      }
      break;
    case LibraryAsked::Voice:
      if (const int status = FindAskedVoice(library, request.text, ask); status != kLibraryDone)
        return status;
      break;
    case LibraryAsked::Nothing:
      break;
  }
  if (request.question == LibraryQuestion::Like) {
    const auto unmeasured =
        std::count_if(library.index.voices.begin(), library.index.voices.end(),
                      [](const LibraryVoice& v) { return v.features == kNoFeatures; });
    if (unmeasured > 0)
      Warn(std::to_string(unmeasured) +
           " voices are not measured yet and are left out (--rescan measures them)");
  }
  const std::vector<LibraryAnswerRow> rows = AskLibrary(library.index, ask);
  PrintAnswer(library, request.question, rows, request.json);
  if (!request.out.empty() && !WriteAnswer(library, rows, request.out)) {
    Warn("cannot write " + request.out);
    return kLibraryCannotWrite;
  }
  return kLibraryDone;
}

int RunScan(Library& library, const std::vector<std::string>& folders) {
  ScanRequest request;
  for (const std::string& folder : folders) {
    const DiskPath path = LibraryFolderToAdd(DiskPath{folder});
    if (!CanEnterDirectory(path)) {
      Warn("cannot read the folder " + folder);
      return kLibraryCannotRead;
    }
    if (!AddCatalogueFolder(*library.catalogue, path)) {
      Warn("the library cannot be written: " + CatalogueError(*library.catalogue));
      return kLibraryCannotRead;
    }
    request.folders.push_back(path);
  }
  ScanReport report = ScanWithProgress(library.path, request);
  if (report.damaged) report = RepairAndScanAgain(library, request.folders);
  return report.failed ? kLibraryCannotRead : kLibraryDone;
}

// Each folder out of the library with its voices, whether it can be
// entered or not (a folder deleted or a disk no longer there).
int RunForget(Library& library, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    // As it was added, or by another name of the same folder.
    ForgetFolder forgot = ForgetCatalogueFolder(*library.catalogue, LibraryFolderPath({folder}));
    if (forgot == ForgetFolder::NotOne)
      forgot = ForgetCatalogueFolder(*library.catalogue, LibraryFolderToAdd({folder}));
    switch (forgot) {
      case ForgetFolder::Done:
        break;
      case ForgetFolder::NotOne:
        Warn(folder + " is not one of the library's folders (--library-folders lists them)");
        return kLibraryNoVoice;
      case ForgetFolder::Failed:
        Warn("the library cannot be written: " + CatalogueError(*library.catalogue));
        return kLibraryCannotRead;
    }
  }
  return kLibraryDone;
}

// Gives the tag to (or takes it from) each voice named, by its fingerprint.
int RunTag(Library& library, const LibraryRequest& request, bool give) {
  if (request.voices.empty()) {
    Warn(std::string(give ? "--tag" : "--untag") + " needs a voice: TAG FILE[:SLOT]...");
    return kLibraryNoVoice;
  }
  const std::string tag = Utf8ToCp437Marked(request.text, '?');
  for (const std::string& text : request.voices) {
    LibraryAsk ask;
    if (const int status = FindAskedVoice(library, text, ask); status != kLibraryDone)
      return status;
    const VoiceFingerprint fp = FingerprintVoice(ask.voice);
    if (!(give ? PutCatalogueTag(*library.catalogue, tag, fp)
               : DropCatalogueTag(*library.catalogue, tag, fp))) {
      Warn("the library cannot be written: " + CatalogueError(*library.catalogue));
      return kLibraryCannotRead;
    }
  }
  return kLibraryDone;
}

bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

VoiceReference ParseVoiceReference(const std::string& text) {
  FileStamp stamp;
  const size_t colon = text.rfind(':');
  if (ReadFileStamp(DiskPath{text}, stamp) || colon == std::string::npos ||
      !AllDigits(text.substr(colon + 1)))
    return {text, 1};
  return {text.substr(0, colon), std::stoi(text.substr(colon + 1))};
}

int RunLibraryCommand(const LibraryRequest& request) {
  Library library;
  library.withSounds =
      request.action == LibraryAction::Ask && request.question == LibraryQuestion::Like;
  if (!Open(library)) return kLibraryCannotRead;
  switch (request.action) {
    case LibraryAction::Ask:
      return RunQuestion(library, request);
    case LibraryAction::Scan:
      return RunScan(library, request.folders);
    case LibraryAction::Rescan:
      return library.fresh || ScanAll(library, false) ? kLibraryDone : kLibraryCannotRead;
    case LibraryAction::Folders:
      for (const DiskPath& folder : ListCatalogueFolders(*library.catalogue))
        std::printf("%s\n", RowPath(folder.bytes).c_str());
      return kLibraryDone;
    case LibraryAction::Forget:
      return RunForget(library, request.folders);
    case LibraryAction::Tag:
    case LibraryAction::Untag:
      return RunTag(library, request, request.action == LibraryAction::Tag);
    case LibraryAction::Tags:
      PrintTags(CountTags(library.index), request.json);
      return kLibraryDone;
    case LibraryAction::None:
      break;
  }
  return kLibraryDone;
}
