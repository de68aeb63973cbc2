#include "files/file_selector.h"

#include "platform/example_banks.h"
#include "platform/file_services.h"
#include "platform/surface.h"
#include "ui/line_editor.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/rect.h"
#include "ui/zones.h"

namespace {

// The lists of the last listing pass.
struct FileList {
  ListName names[kFileListCapacity];
  uint8_t count;
};
struct DirList {
  ListName entries[kDirListCapacity];
  uint8_t count;
  uint8_t examplesEntry;  // the entry that goes to the example banks; 0: none
  DiskPath examples;
};
FileList gFileList;
DirList gDirList;

constexpr char kExamplesEntry[] = "examples";  // shown in brackets, as every entry

ListName& FileEntryAt(int i) {
  return gFileList.names[i - 1];
}

ListName& DirEntryAt(int i) {
  return gDirList.entries[i - 1];
}

struct Label {
  int16_t x, y;
  const char* text;
};

constexpr Rect kPopup = {130, 100, 508, 300};

constexpr Label kLabels[] = {
    {140, 110, "Name:"},
    {140, 150, "Files:"},
    {288, 150, "Dirs:"},
    {441, 255, "Cancel"},
};

constexpr int kArrowPoints = 8;
constexpr PolyPoint kArrows[][kArrowPoints] = {
    {{273, 217},
     {275, 217},
     {275, 177},
     {279, 177},
     {274, 167},
     {269, 177},
     {273, 177},
     {273, 217}},
    {{273, 233},
     {275, 233},
     {275, 273},
     {279, 273},
     {274, 283},
     {269, 273},
     {273, 273},
     {273, 233}},
    {{413, 217},
     {413, 177},
     {409, 177},
     {414, 167},
     {419, 177},
     {415, 177},
     {415, 217},
     {413, 217}},
    {{413, 233},
     {415, 233},
     {415, 273},
     {419, 273},
     {414, 283},
     {409, 273},
     {413, 273},
     {413, 233}},
};

enum SelectorZone : ZoneCode {
  kZoneNameField = 1,
  kZoneFilesUp = 2,
  kZoneFilesDown = 3,
  kZoneDirsUp = 4,
  kZoneDirsDown = 5,
  kZoneAccept = 6,
  kZoneCancel = 7,
};

constexpr Rect kNameField = {140, 120, 422, 140};
constexpr Rect kFileList = {140, 160, 260, 290};
constexpr Rect kDirList = {288, 160, 400, 290};
constexpr Rect kAcceptButton = {428, 160, 500, 180};

// The outlines, drawn in this order; those with a code hold its zone,
// kZoneInset inside, registered in this order too.
struct Outline {
  Rect frame;
  ZoneCode zone;  // kNoZone: none
};
constexpr Outline kOutlines[] = {
    {kNameField, kZoneNameField},
    {kFileList, kNoZone},
    {{266, 160, 282, 222}, kZoneFilesUp},
    {{266, 228, 282, 290}, kZoneFilesDown},
    {kDirList, kNoZone},
    {{406, 160, 422, 222}, kZoneDirsUp},
    {{406, 228, 422, 290}, kZoneDirsDown},
    {kAcceptButton, kZoneAccept},
    {{428, 248, 500, 268}, kZoneCancel},
};

constexpr bool ZonesFollowTheOutlines() {
  int next = 1;
  for (const Outline& outline : kOutlines)
    if (outline.zone != kNoZone && outline.zone != next++) return false;
  return next == kZoneCancel + 1;
}
static_assert(ZonesFollowTheOutlines());

constexpr Rect kNameArea = Inset(kNameField, 1);
constexpr Rect kNameEditBox = {148, 126, 414, 134};  // the name is written from its corner
constexpr int kNameFits = 34;                        // characters from there to the outline
constexpr int16_t kTitleY = 167;

constexpr int kVisibleRows = 8;
constexpr int kRowPitch = 16;

// A list: its outline, where its rows' texts start and how much of them
// fits, and what a row shows of an entry.
struct ListLayout {
  Rect outline;
  int16_t textX;
  int fits;
  std::string (*entryText)(int entry);
};

std::string FileText(int entry) {
  return std::string(FileListEntry(entry).View());
}

std::string DirText(int entry) {
  return "[" + std::string(DirListEntry(entry).View()) + "]";
}

constexpr ListLayout kFileRows = {kFileList, 150, 13, FileText};
constexpr ListLayout kDirRows = {kDirList, 290, 13, DirText};

// A list as one listing pass shows it: entry top in row 1, and the codes of
// its visible rows from firstCode on.
struct ListView {
  const ListLayout& layout;
  int top = 1, total = 0, visible = 0;
  ZoneCode firstCode = 0;
};

int16_t RowTextY(int row) {
  return static_cast<int16_t>(150 + kRowPitch * row);
}

std::string_view Fit(std::string_view text, int fits) {
  return text.substr(0, static_cast<size_t>(fits));
}

void WriteName(std::string_view name) {
  OutTextXY(kNameEditBox.x1, kNameEditBox.y1, Fit(name, kNameFits));
}

void WriteRow(const ListView& list, int row, int entry) {
  const std::string text = list.layout.entryText(entry);
  MouseHide();
  OutTextXY(list.layout.textX, RowTextY(row), Fit(text, list.layout.fits));
  MouseShow();
}

// The rows' zones: kVisibleRows of them, then as many taken back as there
// are rows without an entry.
void RegisterRowZones(ListView& list) {
  const Rect zones = Inset(list.layout.outline, kZoneInset);
  list.firstCode = NextZoneCode();
  for (int r = 0; r < kVisibleRows; ++r)
    AddZone(zones.x1, static_cast<int16_t>(zones.y1 + kRowPitch * r), zones.x2,
            static_cast<int16_t>(zones.y1 + kRowPitch * (r + 1) - kZoneInset));
  if (list.total < kVisibleRows) DropZones(static_cast<uint8_t>(kVisibleRows - list.total));
}

void ShowList(ListView& list, int total) {
  list.total = total;
  list.visible = total < kVisibleRows ? total : kVisibleRows;
  RegisterRowZones(list);
  for (int r = 1; r <= list.visible; ++r) WriteRow(list, r, r);
}

// One press on an arrow: up shows the entry above the first row, down the
// one below the last, as far as there is one.
void ScrollList(ListView& list, bool up) {
  const Rect interior = Inset(list.layout.outline, 1);
  if (up && list.top > 1) {
    ScrollRowsDown(interior.x1, interior.y1, interior.x2, interior.y2);
    --list.top;
    WriteRow(list, 1, list.top);
  } else if (!up && list.top + kVisibleRows <= list.total) {
    ScrollRowsUp(interior.x1, interior.y1, interior.x2, interior.y2);
    ++list.top;
    WriteRow(list, kVisibleRows, list.top + kVisibleRows - 1);
  }
}

// The entry a code picks in the list; 0 when the code is none of its rows.
int PickedEntry(const ListView& list, ZoneCode code) {
  if (code < list.firstCode || code >= list.firstCode + list.visible) return 0;
  return list.top + (code - list.firstCode);
}

void DrawSelector(std::string_view title) {
  MouseHide();
  for (const Label& label : kLabels) OutTextXY(label.x, label.y, label.text);
  for (const Outline& outline : kOutlines) DrawFrame(outline.frame);
  for (const auto& arrow : kArrows) FillPolygon(arrow, kArrowPoints);
  WriteCentred(kAcceptButton, kTitleY, title);
  for (const Outline& outline : kOutlines)
    if (outline.zone != kNoZone) AddZone(Inset(outline.frame, kZoneInset));
  MouseShow();
}

struct SelectorState {
  std::string mask;
  ListView files{kFileRows}, dirs{kDirRows};
};

void RunListingPass(SelectorState& s, std::string_view name) {
  s.mask = MaskForName(name, s.mask);
  if (s.mask.empty()) s.mask = "*.*";  // a first name without "." lists every file
  KeepZones(kZoneCancel);
  MouseHide();
  ClearArea(Inset(kFileRows.outline, 1));
  ClearArea(Inset(kDirRows.outline, 1));
  MouseShow();
  const int dirTotal = FillSelectorLists(s.mask);
  ShowList(s.dirs, dirTotal);
  ShowList(s.files, FileListCount());
  s.files.top = 1;
  s.dirs.top = 1;
}

void PickDirectoryEntry(int entry) {
  const std::string_view text = DirListEntry(entry).View();
  if (entry == gDirList.examplesEntry) {
    ChangeDirectory(gDirList.examples);  // gone since the listing: the list is read again
  } else if (!text.empty() && text[0] == '-') {
    const char letter = text.size() > 1 ? text[1] : '\0';
    SelectDrive(static_cast<uint8_t>(letter - 'a'));
  } else {
    ChangeDirectory(text);  // a directory gone since the listing: the list is read again
  }
}

// Acts on one press; true when the lists must be read again.
bool ActOnZone(SelectorState& s, ZoneCode code, std::string& name, bool& done) {
  switch (code) {
    case kZoneNameField:
      EditLine(kNameEditBox.x1, kNameEditBox.y1, kNameEditBox.x2, kNameEditBox.y2, name);
      return true;
    case kZoneFilesUp:
    case kZoneFilesDown:
      ScrollList(s.files, code == kZoneFilesUp);
      return false;
    case kZoneDirsUp:
    case kZoneDirsDown:
      ScrollList(s.dirs, code == kZoneDirsUp);
      return false;
    case kZoneAccept:
      done = true;
      return false;
    case kZoneCancel:
      name.clear();
      done = true;
      return false;
    case kNoZone:
      return false;
    default:
      break;
  }
  if (const int file = PickedEntry(s.files, code)) {
    name = FileListEntry(file).View();
    MouseHide();
    ClearArea(kNameArea);
    WriteName(name);
    MouseShow();
    return false;
  }
  if (const int dir = PickedEntry(s.dirs, code)) {
    PickDirectoryEntry(dir);
    return true;
  }
  return false;
}

}  // namespace

std::string MaskForName(std::string_view name, std::string_view previous) {
  std::string mask(previous);
  for (size_t i = 0; i < name.size(); ++i)
    if (name[i] == '.') mask = "*" + std::string(name.substr(i, 4));
  return mask;
}

void SelectFile(std::string_view title, std::string& name) {
  ResetZones();
  OpenPopup(kPopup.x1, kPopup.y1, kPopup.x2, kPopup.y2);
  DrawSelector(title);
  MouseHide();
  WriteName(name);
  MouseShow();
  SelectorState state;
  bool done = false;
  bool relist = true;
  while (relist) {
    RunListingPass(state, name);
    relist = false;
    while (!relist && !done) {
      const ZoneCode code = WaitZone(true);
      relist = ActOnZone(state, code, name, done);
      WaitRelease();  // one press, one step
    }
  }
  ClosePopup();
  ResetZones();
}

bool FileExists(std::string_view name) {
  return !name.empty() && OpenByteFile(name) != nullptr;
}

uint8_t CountDrives() {
  constexpr uint8_t kDriveLetters = 26;
  const uint8_t remembered = GetCurrentDrive();
  uint8_t drives = 0;
  while (drives < kDriveLetters) {
    SetCurrentDrive(drives);
    if (GetCurrentDrive() != drives) break;
    ++drives;
  }
  SetCurrentDrive(remembered);
  return drives;
}

void SelectDrive(uint8_t drive) {
  SetCurrentDrive(drive);
}

void ListFiles(std::string_view mask) {
  gFileList.count = 0;
  DirSearch search;
  DirEntry entry;
  bool found = FindFirstEntry(search, mask, kAttrArchive, entry);
  while (found && gFileList.count < kFileListCapacity) {
    ++gFileList.count;
    FileEntryAt(gFileList.count).Assign(entry.name);
    found = FindNextEntry(search, entry);
  }
}

void ListDirectories(int room) {
  gDirList.count = 0;
  DirSearch search;
  DirEntry entry;
  bool found = FindFirstEntry(search, "*.*", kAttrDirectory, entry);
  while (found && gDirList.count < room) {
    if (entry.attributes == kAttrDirectory && entry.name != ".") {
      ++gDirList.count;
      DirEntryAt(gDirList.count).Assign(entry.name);
    }
    found = FindNextEntry(search, entry);
  }
}

int FillSelectorLists(std::string_view mask) {
  const int drives = CountDrives();
  gDirList.examples = ExampleDirectory();
  const int examples = gDirList.examples.bytes.empty() ? 0 : 1;
  ListDirectories(kDirListCapacity - drives - examples);
  for (int i = 1; i <= drives; ++i) {
    const char entry[] = {'-', static_cast<char>('a' + i - 1), '-'};
    DirEntryAt(gDirList.count + i).Assign(std::string_view(entry, 3));
  }
  gDirList.examplesEntry = static_cast<uint8_t>(examples ? gDirList.count + drives + 1 : 0);
  if (examples) DirEntryAt(gDirList.examplesEntry).Assign(kExamplesEntry);
  ListFiles(mask);
  return gDirList.count + drives + examples;
}

int FileListCount() {
  return gFileList.count;
}

const ListName& FileListEntry(int i) {
  return FileEntryAt(i);
}

int DirListCount() {
  return gDirList.count;
}

const ListName& DirListEntry(int i) {
  return DirEntryAt(i);
}

void ResetFileSelector() {
  gFileList = FileList{};
  gDirList = DirList{};
}
