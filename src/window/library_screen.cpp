#include "window/library_screen.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/bank_history.h"
#include "core/voice_bank.h"
#include "files/bank_file.h"
#include "files/bank_records.h"
#include "files/file_commands.h"
#include "files/file_selector.h"
#include "library/categories.h"
#include "library/library.h"
#include "library/scan.h"
#include "library/scan_job.h"
#include "midi/voice_audition.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "state/session.h"
#include "ui/dialogs.h"
#include "ui/key_wait.h"
#include "ui/line_editor.h"
#include "ui/list_box.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/rect.h"
#include "ui/zones.h"
#include "window/main_screen.h"
#include "window/menus.h"

namespace {

// ---- Layout -------------------------------------------------------------------

constexpr Rect kTitleBar = {1, 1, 638, 21};
constexpr int16_t kTitleX = 10, kTitleY = 8;
constexpr Rect kSearchField = {8, 28, 632, 48};
constexpr int16_t kPromptX = 16, kPromptY = 35;
constexpr Rect kSearchEditBox = {104, 35, 624, 43};
// Two rows: a scan's progress over a large library does not fit in one.
constexpr Rect kStatusLine = {8, 398, 632, 428};
constexpr int16_t kStatusX = 16, kStatusY = 404, kStatusRowHeight = 12;
constexpr int kStatusFits = 76, kStatusRows = 2;
constexpr int kRowFits = 74;
// A voice's row: the favourite's star, the name, the slot, the category
// of its sound (blank while it is not measured), the end of the file's path.
constexpr int kStarColumn = 1, kNameColumn = 17, kSlotColumn = 4, kCategoryColumn = 12;
constexpr char kStar = '*';
// An unreadable file's row: the end of its path, then why it could not be read.
constexpr int kWhyFits = 22, kWhyGap = 2;
constexpr int kUnreadablePathFits = kRowFits - kWhyGap - kWhyFits;

std::string ResultText(int entry);
ListRowKind ResultKind(int entry);

constexpr ListLayout kResults = {
    {8, 56, 610, 394},       {614, 56, 632, 222}, {614, 228, 632, 394}, 16, 62, kRowFits, 20,
    {ResultText, ResultKind}};

enum LibraryZone : ZoneCode {
  kZoneSearch = 1,
  kZoneUp = 2,  // the list's arrows
  kZoneDown = 3,
  kZoneTake = 4,
  kZoneOpen = 5,
  kZoneRescan = 6,
  kZoneBack = 7,
  kZoneFavourite = 8,
  kZoneTag = 9,
  kZoneSave = 10,
  kZoneStatus = 11,  // with unreadable files: lists them, and back; the last control
};
constexpr ZoneCode kEventEscape = 240;
constexpr ZoneCode kEventScan = 241;
constexpr ZoneCode kEventLineKey = 242;  // a character or Backspace for the search line
constexpr ZoneCode kEventListKey = 243;  // arrows, PgUp/PgDn, Home/End
constexpr ZoneCode kEventReturn = 244;
constexpr ZoneCode kEventForget = 245;  // Del: the selected folder out of the library
constexpr uint8_t kKeyBackspace = 8;
// Characters the search line keeps: what its box shows beside the cursor.
constexpr size_t kSearchFits = (kSearchEditBox.x2 - kSearchEditBox.x1) / 8 - 1;

struct ScreenButton {
  LibraryZone code;
  Button button;
};
// In the order of their zones; on the screen BACK is the last.
constexpr ScreenButton kButtons[] = {
    {kZoneTake, {{20, 440, 92, 464}, "TAKE", 40, 449}},
    {kZoneOpen, {{108, 440, 180, 464}, "OPEN", 128, 449}},
    {kZoneRescan, {{196, 440, 268, 464}, "RESCAN", 208, 449}},
    {kZoneBack, {{548, 440, 620, 464}, "BACK", 568, 449}},
    {kZoneFavourite, {{284, 440, 356, 464}, "FAV", 308, 449}},
    {kZoneTag, {{372, 440, 444, 464}, "TAG", 396, 449}},
    {kZoneSave, {{460, 440, 532, 464}, "SAVE", 480, 449}},
};

// The keys that stand for a control, whatever the search line takes.
struct ScreenKey {
  uint8_t code;  // a character code, or 0 for an extended key
  uint8_t scan;
  ZoneCode zone;
};
constexpr uint8_t kScanF5 = 0x3F, kScanF6 = 0x40;
constexpr ScreenKey kScreenKeys[] = {
    {0, kScanF5, kZoneFavourite}, {0, kScanF6, kZoneTag},         {0, kScanF2, kZoneSave},
    {kKeyCtrlS, 0, kZoneSave},    {0, kScanDelete, kEventForget},
};

// The title and prompt of each page; the answers' are their question's.
struct PageText {
  const char* title;
  const char* prompt;
};
constexpr PageText kPageTexts[] = {
    {nullptr, nullptr},
    {"Library: Folders", "Add:"},
    {"Library: Rescan", "Name:"},
};
constexpr char kUnreadableTitle[] = "Library: Unreadable files";
constexpr char kLockedWhy[] = "cannot be entered";
constexpr char kMeasuredElsewhere[] = ", the sounds left to another scan";
constexpr char kUnreadableStatus[] = " unreadable; BACK or a click here returns";

constexpr char kNoSelection[] = "Select a voice first !";
constexpr char kBankFull[] = "Bank is full !";
constexpr char kNoResult[] = "Pick a result first !";
constexpr char kCannotOpen[] = "Cannot open the library !";
constexpr char kNoFolder[] = "Cannot enter that folder !";
constexpr char kCannotWrite[] = "Cannot write the library !";
constexpr char kNoVoices[] = "No voices to save !";
constexpr char kPickFolder[] = "Pick a folder first !";
constexpr char kScanRunning[] = "Wait for the scan to end !";
constexpr char kForgetQuestion[] = "Forget folder and its voices ?";
constexpr char kTagPrompt[] = "Tag:";
constexpr char kBankMask[] = "*.480";
constexpr auto kScanLook = std::chrono::milliseconds(200);
constexpr int kNearCount = 200;

// ---- State --------------------------------------------------------------------

struct UnreadableFile {
  std::string path;  // as text
  std::string why;
};

struct ScreenState {
  Library library;
  bool opened = false;
  LibraryPage page = LibraryPage::Answers;
  LibraryQuestion question = LibraryQuestion::Find;
  std::string search;
  VoiceData reference{};  // the voice Near and Like ask about
  std::vector<LibraryAnswerRow> results;
  std::vector<DiskPath> folders;
  std::vector<DiskPath> queued;            // to scan once the running scan has ended
  std::vector<DiskPath> scanning;          // the running scan's folders
  bool repairing = false;                  // the scan runs on a catalogue made again
  std::vector<UnreadableFile> unreadable;  // as the catalogue last had them
  std::vector<std::string> lockedFolders;  // the last scan could not enter, as text
  bool listingUnreadable = false;          // the list shows them, not the question's rows
  ListView list{&kResults};
  std::string status;
  bool editing = false;  // the search line shows its cursor and takes the keys typed
  TypedKey key{};        // the key an event stands for
  std::atomic<bool> tick{false};
};
ScreenState gScreen;

// ---- Rows ---------------------------------------------------------------------

std::string Padded(std::string text, size_t width) {
  if (text.size() > width) text.resize(width);
  text.resize(width, ' ');
  return text;
}

// The end of a path is what tells files apart.
std::string PathTail(const std::string& path, size_t fits) {
  if (path.size() <= fits) return path;
  return "~" + path.substr(path.size() - (fits - 1));
}

std::string ResultText(int entry) {
  if (gScreen.listingUnreadable) {
    const UnreadableFile& f = gScreen.unreadable[static_cast<size_t>(entry - 1)];
    return Padded(PathTail(f.path, kUnreadablePathFits), kUnreadablePathFits + kWhyGap) +
           f.why.substr(0, kWhyFits);
  }
  if (gScreen.page == LibraryPage::Folders) {
    const auto& folders = gScreen.folders;
    return entry <= static_cast<int>(folders.size())
               ? PathTail(ConvertNameToText(folders[static_cast<size_t>(entry - 1)]), kRowFits)
               : "";
  }
  const LibraryAnswerRow& r = gScreen.results[static_cast<size_t>(entry - 1)];
  if (r.gap) return "";
  const LibraryIndex& index = gScreen.library.index;
  const LibraryVoice& v = index.voices[r.voice];
  std::string row(kStarColumn, HasLibraryTag(index, kFavouriteTag, v.fingerprint) ? kStar : ' ');
  row += Padded(std::string(v.name.View()), kNameColumn);
  char slot[8];
  std::snprintf(slot, sizeof slot, "%*u ", kSlotColumn - 1, v.slot);
  row += slot;
  VoiceCategory category;
  row += Padded(CategorizeVoice(index, r.voice, category)
                    ? kVoiceCategoryNames[static_cast<int>(category)]
                    : "",
                kCategoryColumn);
  std::string tail;
  if (QuestionRow(gScreen.question).distance) {
    char distance[16];
    std::snprintf(distance, sizeof distance, " %7.2f", static_cast<double>(r.distance));
    tail = distance;
  }
  const size_t room = kRowFits - row.size() - tail.size();
  row += Padded(PathTail(ConvertNameToText({index.files[v.file].path}), room), room);
  return row + tail;
}

ListRowKind ResultKind(int entry) {
  if (gScreen.listingUnreadable || gScreen.page == LibraryPage::Folders) return ListRowKind::Text;
  return gScreen.results[static_cast<size_t>(entry - 1)].gap ? ListRowKind::Separator
                                                             : ListRowKind::Text;
}

int EntryCount() {
  if (gScreen.listingUnreadable) return static_cast<int>(gScreen.unreadable.size());
  return gScreen.page == LibraryPage::Folders ? static_cast<int>(gScreen.folders.size())
                                              : static_cast<int>(gScreen.results.size());
}

// ---- Questions ----------------------------------------------------------------

std::string CountOf(int count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The voices among the rows: the gaps between groups are none.
int VoiceRowCount() {
  return static_cast<int>(std::count_if(gScreen.results.begin(), gScreen.results.end(),
                                        [](const LibraryAnswerRow& r) { return !r.gap; }));
}

void Ask() {
  ScreenState& s = gScreen;
  s.results.clear();
  const LibraryIndex& index = s.library.index;
  if (s.page == LibraryPage::Folders) {
    s.folders = ListCatalogueFolders(*s.library.catalogue);
  } else {
    LibraryAsk ask;
    ask.question = s.question;
    ask.text = s.search;
    ask.voice = s.reference;
    ask.count = kNearCount;
    s.results = AskLibrary(index, ask);
  }
  s.status = s.page == LibraryPage::Folders ? CountOf(EntryCount(), "folder")
                                            : CountOf(VoiceRowCount(), "voice");
  s.status += " of " + std::to_string(index.voices.size()) + " in the library";
  // Like leaves out the voices whose sound is not measured yet: said, not hidden.
  if (s.page == LibraryPage::Answers && s.question == LibraryQuestion::Like) {
    const auto unmeasured =
        std::count_if(index.voices.begin(), index.voices.end(),
                      [](const LibraryVoice& v) { return v.features == kNoFeatures; });
    if (unmeasured > 0) s.status += ", " + std::to_string(unmeasured) + " not measured yet";
  }
  if (!s.unreadable.empty()) s.status += ", " + std::to_string(s.unreadable.size()) + " unreadable";
}

// The files the catalogue could not read and the folders the last scan
// could not enter, by path; taken while no scan writes to the catalogue.
void TakeUnreadableFiles() {
  ScreenState& s = gScreen;
  s.unreadable.clear();
  for (const CatalogueFile& f : ListCatalogueFiles(*s.library.catalogue))
    if (!f.failure.empty()) s.unreadable.push_back({ConvertNameToText(f.path), f.failure});
  for (const std::string& folder : s.lockedFolders) s.unreadable.push_back({folder, kLockedWhy});
  std::sort(s.unreadable.begin(), s.unreadable.end(),
            [](const UnreadableFile& a, const UnreadableFile& b) { return a.path < b.path; });
}

// What the list is to show: the question's rows, or the unreadable files.
void FillList() {
  ScreenState& s = gScreen;
  if (!s.listingUnreadable) {
    Ask();
    return;
  }
  s.status = std::to_string(s.unreadable.size()) + kUnreadableStatus;
}

// ---- Drawing ------------------------------------------------------------------

// A question asked about nothing has no text on its line (the last Find's
// is kept for the next one) and takes none.
bool ShowsSearchText() {
  const ScreenState& s = gScreen;
  return s.page != LibraryPage::Answers || QuestionRow(s.question).asked != LibraryAsked::Nothing;
}

const char* PageTitle() {
  const ScreenState& s = gScreen;
  return s.page == LibraryPage::Answers ? QuestionRow(s.question).title
                                        : kPageTexts[static_cast<int>(s.page)].title;
}

const char* PagePrompt() {
  const ScreenState& s = gScreen;
  return s.page == LibraryPage::Answers ? QuestionRow(s.question).prompt
                                        : kPageTexts[static_cast<int>(s.page)].prompt;
}

void WriteStatus() {
  MouseHide();
  ClearArea(Inset(kStatusLine, 1));
  WriteInRows(kStatusX, kStatusY, kStatusRowHeight, kStatusFits, kStatusRows, gScreen.status);
  MouseShow();
}

void WriteTitle() {
  MouseHide();
  ClearArea(Inset(kTitleBar, 1));
  OutTextXY(kTitleX, kTitleY, gScreen.listingUnreadable ? kUnreadableTitle : PageTitle());
  MouseShow();
}

void WriteSearch() {
  MouseHide();
  ClearArea(Inset(kSearchField, 1));
  OutTextXY(kPromptX, kPromptY, PagePrompt());
  if (ShowsSearchText())
    OutTextXY(kSearchEditBox.x1, kSearchEditBox.y1,
              gScreen.search.substr(0, (kSearchEditBox.x2 - kSearchEditBox.x1) / 8));
  MouseShow();
}

// The screen's own zones in the order of LibraryZone; the list's rows follow.
void AddControlZones() {
  AddZone(Inset(kSearchField, kZoneInset));
  AddListArrowZones(gScreen.list);
  for (const ScreenButton& b : kButtons) AddZone(Inset(b.button.frame, kZoneInset));
  AddZone(Inset(kStatusLine, kZoneInset));
}

// The status line is a control only while it has unreadable files to show.
void MarkStatusZone() {
  const ScreenState& s = gScreen;
  SetZonePlain(kZoneStatus, !s.listingUnreadable && s.unreadable.empty());
}

void DrawScreen() {
  ResetZones();
  MouseHide();
  ClearScreen();
  DrawFrame(kTitleBar);
  DrawFrame(kSearchField);
  DrawFrame(kStatusLine);
  DrawListBox(kResults);
  for (const ScreenButton& b : kButtons) DrawButton(b.button);
  AddControlZones();
  MouseShow();
  WriteTitle();
  WriteSearch();
}

void ShowResults() {
  KeepZones(kZoneStatus);
  MarkStatusZone();
  ShowListRows(gScreen.list, EntryCount());
  WriteStatus();
}

// A dialog empties the zone table; the screen under it is as it was.
void AddZonesAfterDialog() {
  if (ZoneCount() > 0) return;
  AddControlZones();
  MarkStatusZone();
  AddListRowZones(gScreen.list);
}

// The status line's control: the unreadable files in the list, or the
// question's rows again.
void ListUnreadable(bool on) {
  gScreen.listingUnreadable = on;
  WriteTitle();
  FillList();
  ShowResults();
}

// ---- Scanning -----------------------------------------------------------------

void LookAtScan() {
  gScreen.tick = true;
  if (ScanJobRunning()) HostSetTimer(kTimerLibraryScan, HostClock::now() + kScanLook, LookAtScan);
}

// Folders asked for while a scan runs wait their turn: they are scanned
// once it has ended.
void StartScanOf(const std::vector<DiskPath>& folders) {
  ScreenState& s = gScreen;
  if (ScanJobRunning()) {
    for (const DiskPath& f : folders)
      if (std::none_of(s.queued.begin(), s.queued.end(),
                       [&](const DiskPath& q) { return q.bytes == f.bytes; }))
        s.queued.push_back(f);
    return;
  }
  ScanRequest request;
  request.folders = folders;
  s.scanning = folders;
  StartScanJob(s.library.path, request);
  HostSetTimer(kTimerLibraryScan, HostClock::now() + kScanLook, LookAtScan);
}

void StartScan() {
  StartScanOf(ListCatalogueFolders(*gScreen.library.catalogue));
}

void StartQueuedScan() {
  ScreenState& s = gScreen;
  if (s.queued.empty()) return;
  std::vector<DiskPath> folders;
  folders.swap(s.queued);
  StartScanOf(folders);
}

// A scan that found the catalogue damaged while writing: it is moved aside
// and made again with the folders it still tells (and those the scan was
// asked for), and every folder scanned into it once more, as the command
// line does. One that cannot be made again closes the library: the screen
// returns, and the next opening tries again.
void RepairAndScanAgain() {
  ScreenState& s = gScreen;
  CatalogueOpening o = RebuildDamagedCatalogue(std::move(s.library.catalogue), s.library.path);
  s.library.catalogue = std::move(o.catalogue);
  if (!s.library.catalogue) {
    s.library = Library{};
    s.opened = false;
    MessageBox(kCannotOpen);
    return;
  }
  for (const DiskPath& folder : s.scanning) AddCatalogueFolder(*s.library.catalogue, folder);
  s.repairing = true;
  StartScan();
  s.status = o.notice;
  WriteStatus();
}

// The scan's progress on the status line; once it has ended, the library
// read again and the question asked again.
void FollowScan() {
  ScreenState& s = gScreen;
  if (!ScanJobRunning()) return;
  if (!ScanJobEnded()) {
    s.status = FormatScanProgress(ScanJobProgress());
    WriteStatus();
    return;
  }
  const ScanReport report = FinishScanJob();
  HostCancelTimer(kTimerLibraryScan);
  if (report.damaged && !s.repairing) {
    RepairAndScanAgain();
    return;
  }
  s.repairing = false;
  s.lockedFolders.clear();
  for (const std::string& folder : report.lockedFolders)
    s.lockedFolders.push_back(ConvertNameToText({folder}));
  ReloadLibrary(s.library);
  TakeUnreadableFiles();
  FillList();
  ShowResults();
  // A failed scan's line is why, not its counts.
  const std::vector<std::string> lines = ListScanReportLines(ScanJobProgress(), report);
  s.status = report.failed ? lines.back() : lines.front();
  if (report.measuredElsewhere) s.status += kMeasuredElsewhere;
  if (!report.failed && !s.lockedFolders.empty())
    s.status +=
        ", " + CountOf(static_cast<int>(s.lockedFolders.size()), "folder") + " cannot be entered";
  WriteStatus();
  StartQueuedScan();
}

void StopScan() {
  if (!ScanJobRunning()) return;
  StopScanJob();
  HostCancelTimer(kTimerLibraryScan);
}

// ---- Commands -----------------------------------------------------------------

const LibraryVoice* SelectedVoice() {
  const ScreenState& s = gScreen;
  if (s.listingUnreadable || s.page == LibraryPage::Folders || s.list.selected < 1) return nullptr;
  const LibraryAnswerRow& r = s.results[static_cast<size_t>(s.list.selected - 1)];
  return r.gap ? nullptr : &s.library.index.voices[r.voice];
}

void TakeSelected() {
  const LibraryVoice* v = SelectedVoice();
  if (!v) {
    MessageBox(kNoResult);
    return;
  }
  // Each TAKE is a step of its own, in the session before the next input.
  const BankSetView before = CurrentBankSetView();
  if (!AppendVoice(CurrentBank(), v->data, v->name.View())) {
    MessageBox(kBankFull);
    return;
  }
  RecordBankStep(before);
  SaveSessionIfChanged();
  gScreen.status =
      std::string(v->name.View()) + " taken into bank " + std::to_string(CurrentBank());
  WriteStatus();
}

// Messages carry no bank: the current bank holds the file's voices, named
// as the library lists them, and belongs to no file (Save asks for a name).
// A file that cannot be read changes nothing.
bool OpenMessageFile(const DiskPath& path) {
  const ReadFile read = ReadVoiceFile(path);
  if (!read.file.failure.empty() || read.voices.empty()) return false;
  const int bank = CurrentBank();
  EmptyBank(bank);
  for (const FoundVoice& v : read.voices) AppendVoice(bank, v.data, v.name.View());
  SetBankFileName(bank, "");
  BankAt(bank).filePath.Assign("");
  return true;
}

// True when the file is now the current bank.
bool OpenSelectedFile() {
  const LibraryVoice* v = SelectedVoice();
  if (!v) {
    MessageBox(kNoResult);
    return false;
  }
  const LibraryFile& file = gScreen.library.index.files[v->file];
  const DiskPath path = {file.path};
  if (file.kind == VoiceFileKind::Bank ? LoadBankFile(CurrentBank(), path)
                                       : OpenMessageFile(path)) {
    if (file.kind == VoiceFileKind::Bank) MarkBankClean(CurrentBank());
    return true;
  }
  MessageBox("Cannot open " + ConvertNameToText(BaseOfDiskPath(path)) + " !");
  return false;
}

// A tag the selected voice carries is taken off, any other given: to every
// voice of its fingerprint, whatever file holds it. The answer of Tagged or
// List about that tag is asked again; any other shows its rows again, the
// selection kept.
void ToggleTag(const LibraryVoice& v, const std::string& tag) {
  ScreenState& s = gScreen;
  const bool give = !HasLibraryTag(s.library.index, tag, v.fingerprint);
  const std::string name(v.name.View());
  if (!SetLibraryTag(s.library, tag, v.fingerprint, give)) {
    MessageBox(kCannotWrite);
    return;
  }
  const bool asked =
      s.page == LibraryPage::Answers &&
      (s.question == LibraryQuestion::Tagged || s.question == LibraryQuestion::List) &&
      s.search == tag;
  if (asked) {
    Ask();
    ShowResults();
  } else {
    for (int entry = s.list.top; entry < s.list.top + s.list.visible; ++entry)
      RedrawListEntry(s.list, entry);
  }
  s.status = give ? name + " tagged " + tag : name + " no longer tagged " + tag;
  WriteStatus();
}

void ToggleFavourite() {
  if (const LibraryVoice* v = SelectedVoice())
    ToggleTag(*v, kFavouriteTag);
  else
    MessageBox(kNoResult);
}

// The tag typed on the search line, which shows the search again after.
void TagSelected() {
  const LibraryVoice* v = SelectedVoice();
  if (!v) {
    MessageBox(kNoResult);
    return;
  }
  gScreen.editing = false;
  MouseHide();
  ClearArea(Inset(kSearchField, 1));
  OutTextXY(kPromptX, kPromptY, kTagPrompt);
  std::string tag;
  EditLine(kSearchEditBox.x1, kSearchEditBox.y1, kSearchEditBox.x2, kSearchEditBox.y2, tag);
  MouseShow();
  WriteSearch();
  if (!tag.empty()) ToggleTag(*v, tag);
}

// The answer's first 16 voices as a bank file, as Save writes one.
void SaveResults() {
  ScreenState& s = gScreen;
  std::vector<VoiceSlot> slots;
  for (const LibraryAnswerRow& r : s.results)
    if (!r.gap && slots.size() < kSlotCount) {
      const LibraryVoice& v = s.library.index.voices[r.voice];
      slots.push_back({v.data, v.name});
    }
  if (s.listingUnreadable || s.page == LibraryPage::Folders || slots.empty()) {
    MessageBox(kNoVoices);
    return;
  }
  const ChosenName chosen = SelectFile("Save", kBankMask);
  DrawScreen();
  ShowResults();
  const std::string& name = chosen.text;
  if (name.empty() || (FileExists(chosen.path) && !ConfirmBox("Overwrite old " + name + " ?")))
    return;
  std::string reason;
  ByteFileHandle file = CreateByteFile(chosen.path, &reason);
  if (!file) {
    MessageBox(FileErrorText("Error creating", name, reason));
    return;
  }
  for (const VoiceSlot& slot : slots) {
    uint8_t record[kBankRecordBytes];
    BuildBankRecord(slot, record);
    for (const uint8_t byte : record) WriteByteToFile(file.get(), byte);
  }
  if (!FinishByteFile(std::move(file), KeepBackupOn(), &reason)) {
    MessageBox(FileErrorText("Error writing", name, reason));
    return;
  }
  s.status = CountOf(static_cast<int>(slots.size()), "voice") + " saved as " + name;
  WriteStatus();
}

// The selected folder out of the library with its voices, asked first; not
// while a scan may still be writing the folder's files.
void ForgetSelectedFolder() {
  ScreenState& s = gScreen;
  if (s.page != LibraryPage::Folders || s.listingUnreadable || s.list.selected < 1 ||
      s.list.selected > static_cast<int>(s.folders.size())) {
    MessageBox(kPickFolder);
    return;
  }
  if (ScanJobRunning()) {
    MessageBox(kScanRunning);
    return;
  }
  const DiskPath folder = s.folders[static_cast<size_t>(s.list.selected - 1)];
  if (!ConfirmBox(kForgetQuestion)) return;
  if (ForgetCatalogueFolder(*s.library.catalogue, folder) == ForgetFolder::Failed ||
      !ReloadLibrary(s.library)) {
    MessageBox(kCannotWrite);
    return;
  }
  TakeUnreadableFiles();
  s.list.selected = 0;
  Ask();
  ShowResults();
  s.status = PathTail(ConvertNameToText(folder), kStatusFits - 10) + " forgotten";
  WriteStatus();
}

// The line as the line editor shows it while a key may change it.
void WriteEditedSearch() {
  MouseHide();
  WriteEditedLine(kSearchEditBox.x1, kSearchEditBox.y1, kSearchEditBox.x2, kSearchEditBox.y2,
                  gScreen.search);
  MouseShow();
}

void StartEditingSearch() {
  ScreenState& s = gScreen;
  if (s.editing) return;
  if (s.listingUnreadable) {
    s.listingUnreadable = false;
    WriteTitle();
  }
  s.editing = true;
  WriteEditedSearch();
}

// Every key typed asks again at once: the list always answers the line.
void EditSearch(const TypedKey& key) {
  ScreenState& s = gScreen;
  StartEditingSearch();
  bool full = false;
  if (!StepLineText(s.search, key.code, static_cast<int>(kSearchFits), full)) return;
  WriteEditedSearch();
  if (s.page == LibraryPage::Folders) return;
  Ask();
  ShowResults();
}

// Return ends the typing; on the Folders page it adds the folder typed.
void EndEditingSearch() {
  ScreenState& s = gScreen;
  s.editing = false;
  if (s.page == LibraryPage::Folders) {
    if (!s.search.empty()) {
      const DiskPath folder = LibraryFolderToAdd(ConvertNameToDisk(s.search));
      if (!CanEnterDirectory(folder)) {
        MessageBox(kNoFolder);
        DrawScreen();
      } else {
        AddCatalogueFolder(*s.library.catalogue, folder);
        StartScanOf({folder});
      }
    }
    s.search.clear();
  }
  WriteSearch();
  Ask();
  ShowResults();
}

// A list key selects the entry it goes to and plays it, as a click on its
// row does; a gap between groups is stepped over.
void ShowEntryForKey(uint8_t scan) {
  ScreenState& s = gScreen;
  int entry = ListEntryForKey(s.list, scan);
  if (entry == 0) return;
  if (ResultKind(entry) == ListRowKind::Separator)
    entry += scan == kScanUp || scan == kScanPageUp ? -1 : 1;
  ShowListEntry(s.list, entry);
  if (const LibraryVoice* v = SelectedVoice()) AuditionVoice(v->data);
}

// Near and Like ask about the selected voice, whose name the line shows.
bool AsksAboutVoice(LibraryPage page, LibraryQuestion question) {
  return page == LibraryPage::Answers && QuestionRow(question).asked == LibraryAsked::Voice;
}

bool TakesSearchText() {
  return ShowsSearchText() && !AsksAboutVoice(gScreen.page, gScreen.question);
}

// Keys typed before any click go to the search line; the list keys move
// the list; the keys nothing here takes are dropped.
ZoneCode TakeScreenEvent() {
  ScreenState& s = gScreen;
  TypedKey key;
  while (TakeTypedKey(key)) {
    s.key = key;
    for (const ScreenKey& k : kScreenKeys)
      if (k.code == key.code && (k.code != 0 || k.scan == key.scan)) return k.zone;
    if (key.code == kKeyEscape) return kEventEscape;
    if (key.code == kKeyReturn) return kEventReturn;
    if (key.code == 0) return kEventListKey;
    if (TakesSearchText() && (key.code == kKeyBackspace || key.code >= kKeySpace))
      return kEventLineKey;
  }
  if (s.tick.exchange(false)) return kEventScan;
  return kNoZone;
}

bool InsideRect(const Rect& r, int16_t x, int16_t y) {
  return r.x1 < x && r.y1 < y && x < r.x2 && y < r.y2;
}

// The wheel over the list scrolls it as its arrows do, a row a turn.
ZoneCode TakeScreenWheel(int16_t x, int16_t y, int notches) {
  const ListView& list = gScreen.list;
  if (!InsideRect(list.layout->outline, x, y)) return kNoZone;
  return notches > 0 ? list.upCode : list.downCode;
}

bool OpenLibraryOnce() {
  ScreenState& s = gScreen;
  if (s.opened) return true;
  // Like on the screen compares every sound (about 0.2 s at a million
  // voices) rather than hold the graph, which would more than double the
  // window's memory; the graph serves the command line's --like.
  s.library.withSounds = false;
  if (!OpenLibrary(CataloguePath(), s.library)) return false;
  s.opened = true;
  TakeUnreadableFiles();
  if (!s.library.notice.empty()) MessageBox(s.library.notice);
  if (s.library.fresh) StartScan();
  return true;
}

// The main screen as it was: the current bank stays current.
void ReturnToMainScreen() {
  const int bank = CurrentBank();
  ResetZones();
  MouseHide();
  ClearScreen();
  MouseShow();
  DrawMainScreen();
  SelectBankHeader(bank);
}

}  // namespace

void RunLibraryScreen(const LibraryMenuItem& item) {
  ScreenState& s = gScreen;
  if (AsksAboutVoice(item.page, item.question)) {
    if (!HasVisibleSelection()) {
      MessageBox(kNoSelection);
      return;
    }
    const Selection at = CurrentSelection();
    s.reference = SlotAt(at.bank, at.slot).data;
    s.search = std::string(SlotAt(at.bank, at.slot).name.View());
  } else if (AsksAboutVoice(s.page, s.question)) {
    s.search.clear();
  }
  if (!OpenLibraryOnce()) {
    MessageBox(kCannotOpen);
    return;
  }
  s.page = item.page;
  s.question = item.question;
  s.listingUnreadable = false;
  s.editing = false;
  s.list.selected = 0;
  if (item.page == LibraryPage::Rescan) StartScan();
  DrawScreen();
  Ask();
  ShowResults();
  if (ScanJobRunning()) FollowScan();
  for (bool back = false; !back;) {
    const ZoneCode code = WaitZoneOrWheel(true, TakeScreenEvent, TakeScreenWheel);
    if (code == kEventScan) {
      FollowScan();
      if (!s.opened) break;
      continue;
    }
    const ListAction act = ActOnListZone(s.list, code);
    if (act.picked) {
      SelectListEntry(s.list, act.picked);
      if (const LibraryVoice* v = SelectedVoice()) AuditionVoice(v->data);
      // A folder's row is how the mouse forgets it.
      if (s.page == LibraryPage::Folders && !s.listingUnreadable) ForgetSelectedFolder();
    } else if (!act.scrolled) {
      switch (code) {
        case kZoneSearch:
          if (TakesSearchText()) StartEditingSearch();
          break;
        case kEventLineKey:
          EditSearch(s.key);
          break;
        case kEventReturn:
          if (s.editing)
            EndEditingSearch();
          else if (const LibraryVoice* v = SelectedVoice())
            AuditionVoice(v->data);
          break;
        case kEventListKey:
          ShowEntryForKey(s.key.scan);
          break;
        case kZoneTake:
          TakeSelected();
          break;
        case kZoneOpen:
          back = OpenSelectedFile();
          break;
        case kZoneRescan:
          StartScan();
          FollowScan();
          break;
        case kZoneFavourite:
          ToggleFavourite();
          break;
        case kZoneTag:
          TagSelected();
          break;
        case kZoneSave:
          SaveResults();
          break;
        case kEventForget:
          ForgetSelectedFolder();
          break;
        case kZoneStatus:
          if (s.listingUnreadable || !s.unreadable.empty()) ListUnreadable(!s.listingUnreadable);
          break;
        case kEventEscape:
          // Esc empties a line being typed, as the line editor's does.
          if (s.editing && !s.search.empty()) {
            EditSearch(s.key);
            break;
          }
          [[fallthrough]];
        case kZoneBack:
          if (s.listingUnreadable)
            ListUnreadable(false);
          else
            back = true;
          break;
        default:
          break;
      }
    }
    if (!s.opened) back = true;
    AddZonesAfterDialog();
    WaitRelease();
  }
  ReturnToMainScreen();
}

void AddLibraryFolder(const DiskPath& folder) {
  if (!OpenLibraryOnce()) {
    MessageBox(kCannotOpen);
    return;
  }
  const DiskPath path = LibraryFolderPath(folder);
  AddCatalogueFolder(*gScreen.library.catalogue, path);
  StartScanOf({path});
  for (const LibraryMenuItem& item : kLibraryMenuItems)
    if (item.page == LibraryPage::Folders) return RunLibraryScreen(item);
}

void ResetLibraryScreen() {
  StopScan();
  gScreen.library = Library{};
  gScreen.opened = false;
  gScreen.page = LibraryPage::Answers;
  gScreen.question = LibraryQuestion::Find;
  gScreen.search.clear();
  gScreen.results.clear();
  gScreen.folders.clear();
  gScreen.queued.clear();
  gScreen.scanning.clear();
  gScreen.repairing = false;
  gScreen.unreadable.clear();
  gScreen.lockedFolders.clear();
  gScreen.listingUnreadable = false;
  gScreen.list = ListView{&kResults};
  gScreen.status.clear();
  gScreen.editing = false;
  gScreen.key = {};
  gScreen.tick = false;
}
