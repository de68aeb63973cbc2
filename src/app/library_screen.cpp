/*
 * Runs the Library screen, where a question put to the voice catalogue gives rows that can be
 * heard, taken into the current bank or opened as files. RunLibraryScreen sets the question and
 * then loops: WaitZoneOr gives a zone or an event, a command runs, and Ask and ShowResults renew
 * the rows. All state is in gScreen and outlives a visit, so the library stays open and a scan may
 * go on after the screen is left. The scan has its own thread; a timer callback raises tick, and
 * FollowScan joins the ended worker and reloads the index.
 */
#include "app/library_screen.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/main_screen.h"
#include "core/voice_bank.h"
#include "files/bank_file.h"
#include "files/voice_file.h"
#include "library/library.h"
#include "library/queries.h"
#include "library/scan.h"
#include "midi/voice_audition.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "ui/dialogs.h"
#include "ui/line_editor.h"
#include "ui/list_box.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/rect.h"
#include "ui/zones.h"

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
// A row of 76 characters at 8 pixels each is 608 pixels wide, from x 16 to 624, short of the
// frame's right edge at 632. The two rows start at y 404 and 416.
constexpr int kStatusFits = 76, kStatusRows = 2;
constexpr int kRowFits = 74;
constexpr int kNameColumn = 17, kSlotColumn = 4;
// An unreadable file's row: the end of its path, then why it could not be read.
constexpr int kWhyFits = 22, kWhyGap = 2;
// 74 - 2 - 22 leaves 50 characters for the path. ResultText pads it to 52, so the reasons line up
// in one column and the longest ends at 74.
constexpr int kUnreadablePathFits = kRowFits - kWhyGap - kWhyFits;

std::string ResultText(int entry);
ListRowKind ResultKind(int entry);

constexpr ListLayout kResults = {
    {8, 56, 610, 394},       {614, 56, 632, 222}, {614, 228, 632, 394}, 16, 62, kRowFits, 20,
    {ResultText, ResultKind}};

// A code is the zone's place in the table, so a new control goes into AddControlZones at the same
// place as here. ShowResults keeps the zones up to kZoneStatus, which must therefore stay the
// last.
enum LibraryZone : ZoneCode {
  kZoneSearch = 1,
  kZoneUp = 2,  // the list's arrows
  kZoneDown = 3,
  kZoneTake = 4,
  kZoneOpen = 5,
  kZoneRescan = 6,
  kZoneBack = 7,
  kZoneStatus = 8,  // with unreadable files: lists them, and back
};
// TakeScreenEvent hands these out through WaitZoneOr in place of a zone, so they must stay clear
// of the control zones and of the list rows' zones that follow them.
constexpr ZoneCode kEventEscape = 240;
constexpr ZoneCode kEventScan = 241;
constexpr ZoneCode kEventTyped = 242;  // a key for the search line

struct ScreenButton {
  LibraryZone code;
  Button button;
};
// The buttons become zones in array order, right after the search field and the two arrows: TAKE
// is zone 4, BACK zone 7. Moving a row without its code would make a click run another command.
constexpr ScreenButton kButtons[] = {
    {kZoneTake, {{24, 440, 112, 464}, "TAKE", 52, 449}},
    {kZoneOpen, {{136, 440, 224, 464}, "OPEN", 164, 449}},
    {kZoneRescan, {{248, 440, 336, 464}, "RESCAN", 268, 449}},
    {kZoneBack, {{528, 440, 616, 464}, "BACK", 556, 449}},
};

struct QueryText {
  const char* title;
  const char* prompt;
};
// Indexed by the value of LibraryQuery, so the rows must stand in the order of that enum, with one
// for each question.
constexpr QueryText kQueryTexts[] = {
    {"Library: Find", "Name:"},
    {"Library: Duplicates", "Same voice:"},
    {"Library: Same names", "Same name:"},
    {"Library: Near selected", "Near:"},
    {"Library: Like selected", "Like:"},
    {"Library: Folders", "Add:"},
    {"Library: Rescan", "Name:"},
};
constexpr char kUnreadableTitle[] = "Library: Unreadable files";
constexpr char kUnreadableStatus[] = " unreadable; BACK or a click here returns";

constexpr char kNoSelection[] = "Select a voice first !";
constexpr char kBankFull[] = "The bank is full !";
constexpr char kNoResult[] = "Pick a result first !";
constexpr char kCannotOpen[] = "Cannot open the library !";
constexpr char kNoFolder[] = "Cannot enter that folder !";
constexpr auto kScanLook = std::chrono::milliseconds(200);
constexpr int kNearCount = 200;

// ---- State --------------------------------------------------------------------

struct ResultEntry {
  // An index into library.index.voices, good only until the index is reloaded. A separator holds 0
  // here, which is also a real voice's index, so test separator first.
  uint32_t voice;
  float distance;
  bool separator;
};

struct ScanJob {
  std::thread worker;
  ScanProgress progress;
  ScanReport report;
  std::atomic<bool> done{false};
  bool running = false;
  // The program may end while a scan runs (a close, a quit): the scan
  // stops after its batch, and the process does not end on a thread still
  // running.
  ~ScanJob() {
    // A worker that was never started, or that FollowScan or StopScan has joined, is not joinable,
    // and joining it would throw.
    if (!worker.joinable()) return;
    progress.stop = true;
    worker.join();
  }
};

struct UnreadableFile {
  std::string path;  // as text
  std::string why;
};

struct ScreenState {
  Library library;
  bool opened = false;
  LibraryQuery query = LibraryQuery::Find;
  std::string search;
  VoiceData reference{};  // the voice Near and Like ask about
  bool measured = false;
  std::vector<ResultEntry> results;
  std::vector<DiskPath> folders;
  std::vector<UnreadableFile> unreadable;  // as the catalogue last had them
  bool listingUnreadable = false;          // the list shows them, not the question's rows
  ListView list{&kResults};
  std::string status;
  ScanJob scan;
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
  // The mark takes one of the places: a path of 60 characters with room for 50 becomes "~" and its
  // last 49.
  return "~" + path.substr(path.size() - (fits - 1));
}

std::string ResultText(int entry) {
  if (gScreen.listingUnreadable) {
    const UnreadableFile& f = gScreen.unreadable[static_cast<size_t>(entry - 1)];
    return Padded(PathTail(f.path, kUnreadablePathFits), kUnreadablePathFits + kWhyGap) +
           f.why.substr(0, kWhyFits);
  }
  if (gScreen.query == LibraryQuery::Folders) {
    const auto& folders = gScreen.folders;
    return entry <= static_cast<int>(folders.size())
               ? PathTail(ConvertNameToText(folders[static_cast<size_t>(entry - 1)]), kRowFits)
               : "";
  }
  const ResultEntry& r = gScreen.results[static_cast<size_t>(entry - 1)];
  if (r.separator) return "";
  const LibraryIndex& index = gScreen.library.index;
  const LibraryVoice& v = index.voices[r.voice];
  std::string row = Padded(std::string(v.name.View()), kNameColumn);
  char slot[8];
  std::snprintf(slot, sizeof slot, "%3u ", v.slot);
  row += slot;
  std::string tail;
  if (gScreen.query == LibraryQuery::Near || gScreen.query == LibraryQuery::Like) {
    char distance[16];
    std::snprintf(distance, sizeof distance, " %7.2f", static_cast<double>(r.distance));
    tail = distance;
  }
  // The path gets what the other columns leave of 74. With a 17-character name column and a
  // 4-character slot that is 53; Near and Like add a distance of 8 characters, which leaves 45.
  const size_t room = kRowFits - row.size() - tail.size();
  row += Padded(PathTail(ConvertNameToText({index.files[v.file].path}), room), room);
  return row + tail;
}

ListRowKind ResultKind(int entry) {
  if (gScreen.listingUnreadable || gScreen.query == LibraryQuery::Folders) return ListRowKind::Text;
  return gScreen.results[static_cast<size_t>(entry - 1)].separator ? ListRowKind::Separator
                                                                   : ListRowKind::Text;
}

int EntryCount() {
  if (gScreen.listingUnreadable) return static_cast<int>(gScreen.unreadable.size());
  return gScreen.query == LibraryQuery::Folders ? static_cast<int>(gScreen.folders.size())
                                                : static_cast<int>(gScreen.results.size());
}

// ---- Questions ----------------------------------------------------------------

void TakeHits(const std::vector<LibraryHit>& hits) {
  for (const LibraryHit& h : hits) gScreen.results.push_back({h.voice, h.distance, false});
}

void TakeGroups(const std::vector<std::vector<uint32_t>>& groups) {
  for (size_t g = 0; g < groups.size(); ++g) {
    // Separators stand only between groups: groups of 3 and 2 voices give six rows, the fourth of
    // them blank. EntryCount includes separators because each takes a row of the list.
    if (g > 0) gScreen.results.push_back({0, 0, true});
    for (uint32_t v : groups[g]) gScreen.results.push_back({v, 0, false});
  }
}

void Ask() {
  ScreenState& s = gScreen;
  s.results.clear();
  const LibraryIndex& index = s.library.index;
  switch (s.query) {
    case LibraryQuery::Find:
    case LibraryQuery::Rescan:
      TakeHits(FindVoicesByName(index, s.search));
      break;
    case LibraryQuery::Duplicates:
      TakeGroups(FindDuplicates(index));
      break;
    case LibraryQuery::SameNames:
      TakeGroups(FindSameNames(index));
      break;
    case LibraryQuery::Near:
      TakeHits(FindNearVoices(index, s.reference, kNearCount, kNoVoice));
      break;
    // Near compares the voice's own bytes as given, while Like first turns the reference into
    // features, measured against this index. Both are asked for at most kNearCount hits.
    case LibraryQuery::Like:
      TakeHits(FindLikeVoices(index, FeaturesOfVoice(index, s.reference), kNearCount, kNoVoice));
      break;
    case LibraryQuery::Folders:
      s.folders = ListCatalogueFolders(*s.library.catalogue);
      break;
  }
  s.status = std::to_string(EntryCount()) +
             (s.query == LibraryQuery::Folders ? " folders" : " voices") + " of " +
             std::to_string(index.voices.size()) + " in the library";
  if (!s.unreadable.empty()) s.status += ", " + std::to_string(s.unreadable.size()) + " unreadable";
}

// The files the catalogue could not read, by path; taken while no scan
// writes to it.
void TakeUnreadableFiles() {
  ScreenState& s = gScreen;
  s.unreadable.clear();
  for (const CatalogueFile& f : ListCatalogueFiles(*s.library.catalogue))
    if (!f.failure.empty()) s.unreadable.push_back({ConvertNameToText(f.path), f.failure});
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

void WriteStatus() {
  MouseHide();
  ClearArea(Inset(kStatusLine, 1));
  WriteInRows(kStatusX, kStatusY, kStatusRowHeight, kStatusFits, kStatusRows, gScreen.status);
  MouseShow();
}

void WriteTitle() {
  MouseHide();
  ClearArea(Inset(kTitleBar, 1));
  OutTextXY(kTitleX, kTitleY,
            gScreen.listingUnreadable ? kUnreadableTitle
                                      : kQueryTexts[static_cast<int>(gScreen.query)].title);
  MouseShow();
}

void WriteSearch() {
  MouseHide();
  ClearArea(Inset(kSearchField, 1));
  OutTextXY(kPromptX, kPromptY, kQueryTexts[static_cast<int>(gScreen.query)].prompt);
  // The field is 520 pixels wide, so the first 65 characters of 8 pixels are shown; a longer text
  // stays whole in gScreen.search.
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
  // Cuts the table back to the screen's own controls, so that the row zones of the former list do
  // not stay under the new ones. The control zones must be in the table before this call.
  KeepZones(kZoneStatus);
  MarkStatusZone();
  ShowListRows(gScreen.list, EntryCount());
  WriteStatus();
}

// A dialog empties the zone table; the screen under it is as it was.
void AddZonesAfterDialog() {
  // Any zone left means no dialog emptied the table, or the screen has been set up again since;
  // adding the controls then would give them wrong codes.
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
  // The callback draws nothing and leaves the work to the screen's loop, which sees tick in
  // TakeScreenEvent. It sets the timer again only while a scan is running.
  gScreen.tick = true;
  if (gScreen.scan.running)
    HostSetTimer(kTimerLibraryScan, HostClock::now() + kScanLook, LookAtScan);
}

void StartScan() {
  ScreenState& s = gScreen;
  // A second request leaves the first scan going. This happens when Rescan is chosen on a fresh
  // library: OpenLibraryOnce has already started a scan. Assigning over a thread not yet joined
  // would end the program.
  if (s.scan.running) return;
  s.scan.progress.files = 0;
  s.scan.progress.read = 0;
  s.scan.progress.voices = 0;
  s.scan.progress.unreadable = 0;
  s.scan.progress.featuresDue = 0;
  s.scan.progress.featuresMade = 0;
  s.scan.progress.stop = false;
  // Cleared before the thread exists; done later, it could wipe out the mark of a very short scan,
  // and FollowScan would wait for it for good.
  s.scan.done = false;
  s.scan.running = true;
  ScanRequest request;
  request.folders = ListCatalogueFolders(*s.library.catalogue);
  // Its own connection: the catalogue's is this thread's.
  s.scan.worker = std::thread([request, path = s.library.path] {
    CatalogueOpening o = OpenCatalogue(path);
    if (o.catalogue)
      gScreen.scan.report = ScanFolders(*o.catalogue, request, gScreen.scan.progress);
    // Comes last, so the report is complete once done is seen. It is set even when the catalogue
    // does not open, or FollowScan would never join the worker.
    gScreen.scan.done = true;
  });
  HostSetTimer(kTimerLibraryScan, HostClock::now() + kScanLook, LookAtScan);
}

// The scan's progress on the status line; once it has ended, the library
// read again and the question asked again.
void FollowScan() {
  ScreenState& s = gScreen;
  if (!s.scan.running) return;
  if (!s.scan.done) {
    s.status = FormatScanProgress(s.scan.progress);
    WriteStatus();
    return;
  }
  s.scan.worker.join();
  s.scan.running = false;
  HostCancelTimer(kTimerLibraryScan);
  // The old rows hold indexes into the index replaced here. FillList asks again before anything is
  // drawn; while unreadable files are listed, that waits until ListUnreadable turns back to the
  // question.
  ReloadLibrary(s.library);
  TakeUnreadableFiles();
  FillList();
  ShowResults();
  // FillList has put its own count in the status, so the scan's final figures are written over it.
  s.status = FormatScanProgress(s.scan.progress);
  WriteStatus();
}

void StopScan() {
  ScreenState& s = gScreen;
  if (!s.scan.running) return;
  s.scan.progress.stop = true;
  // Waits until the worker has noticed stop. Unlike FollowScan, this neither reloads the library
  // nor renews the rows.
  s.scan.worker.join();
  s.scan.running = false;
  HostCancelTimer(kTimerLibraryScan);
}

// ---- Commands -----------------------------------------------------------------

const LibraryVoice* SelectedVoice() {
  const ScreenState& s = gScreen;
  // These lists have no voices behind their rows, and selected is 0 when nothing is picked. The
  // pointer returned goes into the index, so it must not be kept across ReloadLibrary.
  if (s.listingUnreadable || s.query == LibraryQuery::Folders || s.list.selected < 1)
    return nullptr;
  const ResultEntry& r = s.results[static_cast<size_t>(s.list.selected - 1)];
  return r.separator ? nullptr : &s.library.index.voices[r.voice];
}

void TakeSelected() {
  const LibraryVoice* v = SelectedVoice();
  if (!v) {
    MessageBox(kNoResult);
    return;
  }
  if (!AppendVoice(CurrentBank(), v->data, v->name.View())) {
    MessageBox(kBankFull);
    return;
  }
  gScreen.status =
      std::string(v->name.View()) + " taken into bank " + std::to_string(CurrentBank());
  WriteStatus();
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
  // A bank file is loaded into the current bank as a whole. The import of messages appends
  // instead, so that branch empties the bank first.
  if (file.kind == VoiceFileKind::Bank) {
    if (LoadBankFile(CurrentBank(), path)) return true;
  } else {
    // Messages carry no bank: the current bank holds the file's voices.
    EmptyBank(CurrentBank());
    if (ImportVoicesFromFile(path) > 0) return true;
  }
  MessageBox("Cannot open " + ConvertNameToText(BaseOfDiskPath(path)) + " !");
  return false;
}

void EditSearch() {
  ScreenState& s = gScreen;
  if (s.listingUnreadable) {
    s.listingUnreadable = false;
    WriteTitle();
  }
  // Edited as a copy because Folders treats the text as a command: the folder typed is added and
  // the line cleared. Other questions keep the text as their search.
  std::string text = s.search;
  EditLine(kSearchEditBox.x1, kSearchEditBox.y1, kSearchEditBox.x2, kSearchEditBox.y2, text);
  if (s.query == LibraryQuery::Folders) {
    if (!text.empty()) {
      const DiskPath folder = LibraryFolderPath(ConvertNameToDisk(text));
      if (!CanEnterDirectory(folder)) {
        MessageBox(kNoFolder);
        // The message box has emptied the zone table, and ShowResults below needs the controls in
        // place before it adds rows. AddZonesAfterDialog would come too late: it does nothing once
        // row zones exist.
        DrawScreen();
      } else {
        AddCatalogueFolder(*s.library.catalogue, folder);
        StartScan();
      }
    }
    s.search.clear();
  } else {
    s.search = text;
  }
  WriteSearch();
  Ask();
  ShowResults();
}

bool TakesSearchText(LibraryQuery query) {
  return query != LibraryQuery::Near && query != LibraryQuery::Like;
}

// Keys typed before any click go to the search line: the line editor
// reads them from the queue.
ZoneCode TakeScreenEvent() {
  // Esc is looked for first, as any waiting key would otherwise count as typing and open the
  // search line.
  if (TakeQueuedKey(27)) return kEventEscape;
  if (gScreen.tick.exchange(false)) return kEventScan;
  if (TakesSearchText(gScreen.query) && KeyWaiting()) return kEventTyped;
  return kNoZone;
}

bool OpenLibraryOnce() {
  ScreenState& s = gScreen;
  if (s.opened) return true;
  if (!OpenLibrary(CataloguePath(), s.library)) return false;
  s.opened = true;
  // Must come before StartScan, whose worker writes to the same catalogue through another
  // connection.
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

void RunLibraryScreen(LibraryQuery query) {
  ScreenState& s = gScreen;
  if (query == LibraryQuery::Near || query == LibraryQuery::Like) {
    if (!HasVisibleSelection()) {
      MessageBox(kNoSelection);
      return;
    }
    const Selection at = CurrentSelection();
    // A copy, not a reference to the slot, so the question stays the same when it is asked again
    // after a scan or a change to the bank.
    s.reference = SlotAt(at.bank, at.slot).data;
    s.search = std::string(SlotAt(at.bank, at.slot).name.View());
  } else if (s.query == LibraryQuery::Near || s.query == LibraryQuery::Like) {
    // s.query is still the question of the last visit here. Near and Like left a voice's name in
    // the search line, which must not become the search text of the new question.
    s.search.clear();
  }
  if (!OpenLibraryOnce()) {
    MessageBox(kCannotOpen);
    return;
  }
  s.query = query;
  s.listingUnreadable = false;
  s.list.selected = 0;
  if (query == LibraryQuery::Rescan) StartScan();
  DrawScreen();
  Ask();
  ShowResults();
  // The scan may have been started just now or on an earlier visit. This shows its progress at
  // once, or takes in its results if it ended while the screen was closed.
  if (s.scan.running) FollowScan();
  for (bool back = false; !back;) {
    const ZoneCode code = WaitZoneOr(true, TakeScreenEvent);
    if (code == kEventScan) {
      FollowScan();
      // A timer event comes with no press to wait out and no dialog, so the steps at the end of
      // the loop are passed over.
      continue;
    }
    const ListAction act = ActOnListZone(s.list, code);
    if (act.picked) {
      SelectListEntry(s.list, act.picked);
      // Separators, folders and unreadable files can be picked too, but give no voice, so nothing
      // is played.
      if (const LibraryVoice* v = SelectedVoice()) AuditionVoice(v->data);
    } else if (!act.scrolled) {
      switch (code) {
        case kZoneSearch:
        case kEventTyped:
          if (TakesSearchText(query)) EditSearch();
          break;
        case kZoneTake:
          TakeSelected();
          break;
        case kZoneOpen:
          back = OpenSelectedFile();
          break;
        case kZoneRescan:
          StartScan();
          // Puts the progress on the status line now instead of at the first timer look 200 ms
          // later.
          FollowScan();
          break;
        case kZoneStatus:
          if (s.listingUnreadable || !s.unreadable.empty()) ListUnreadable(!s.listingUnreadable);
          break;
        case kZoneBack:
        case kEventEscape:
          // Leaving takes two steps from the unreadable files: the first BACK or Esc returns to
          // the question's rows, the second closes the screen.
          if (s.listingUnreadable)
            ListUnreadable(false);
          else
            back = true;
          break;
        default:
          break;
      }
    }
    AddZonesAfterDialog();
    WaitRelease();
  }
  ReturnToMainScreen();
}

void ResetLibraryScreen() {
  // The worker writes into gScreen.scan, so it is joined before anything is cleared. The fields
  // are reset one by one because the atomics in gScreen rule out assigning a new ScreenState.
  StopScan();
  gScreen.library = Library{};
  gScreen.opened = false;
  gScreen.query = LibraryQuery::Find;
  gScreen.search.clear();
  gScreen.results.clear();
  gScreen.folders.clear();
  gScreen.unreadable.clear();
  gScreen.listingUnreadable = false;
  gScreen.list = ListView{&kResults};
  gScreen.status.clear();
  gScreen.tick = false;
}
