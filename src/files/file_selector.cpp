#include "files/file_selector.h"

#include "platform/file_services.h"
#include "platform/surface.h"
#include "ui/line_editor.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/zones.h"

FileList gFileList;
DirList gDirList;

namespace {

struct Rect {
  int16_t x1, y1, x2, y2;
};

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

constexpr Rect kOutlines[] = {
    {140, 120, 422, 140},  // name field
    {140, 160, 260, 290},  // file list
    {266, 160, 282, 222},  // file list up arrow
    {266, 228, 282, 290},  // file list down arrow
    {288, 160, 400, 290},  // directory list
    {406, 160, 422, 222},  // directory list up arrow
    {406, 228, 422, 290},  // directory list down arrow
    {428, 160, 500, 180},  // accept button
    {428, 248, 500, 268},  // Cancel button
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

// Zones 1 to 7, in registration order.
constexpr Rect kFixedZones[] = {
    {142, 122, 420, 138}, {268, 162, 280, 220}, {268, 230, 280, 288}, {408, 162, 420, 220},
    {408, 230, 420, 288}, {430, 162, 498, 178}, {430, 250, 498, 266},
};

constexpr Rect kNameArea = {141, 121, 421, 139};  // inside the name field's outline
constexpr int16_t kNameX = 148, kNameY = 126;
constexpr int kNameFits = 34;  // characters from x 148 to the outline
constexpr Rect kNameEditBox = {148, 126, 414, 134};
constexpr int16_t kTitleY = 167;
constexpr int16_t kAcceptX = 428, kAcceptWidth = 72;

constexpr int kVisibleRows = 8;

struct ListLayout {
  Rect interior;
  int16_t textX;
  int16_t zoneX1, zoneX2;
  int fits;  // characters that fit in a row inside the outline
};

constexpr ListLayout kFileRows = {{141, 161, 259, 289}, 150, 142, 258, 13};
constexpr ListLayout kDirRows = {{289, 161, 399, 289}, 290, 290, 398, 13};

int16_t RowTextY(int row) {
  return static_cast<int16_t>(150 + 16 * row);
}

std::string_view Fit(std::string_view text, int fits) {
  return text.substr(0, static_cast<size_t>(fits));
}

void WriteName(std::string_view name) {
  OutTextXY(kNameX, kNameY, Fit(name, kNameFits));
}

void WriteFileRow(int row, int entry) {
  MouseHide();
  OutTextXY(kFileRows.textX, RowTextY(row), Fit(FileListEntry(entry).View(), kFileRows.fits));
  MouseShow();
}

void WriteDirRow(int row, int entry) {
  std::string text = "[";
  text += DirListEntry(entry).View();
  text += "]";
  MouseHide();
  OutTextXY(kDirRows.textX, RowTextY(row), Fit(text, kDirRows.fits));
  MouseShow();
}

void ClearList(const ListLayout& list) {
  ClearRect(list.interior.x1, list.interior.y1, list.interior.x2, list.interior.y2);
}

void RegisterRowZones(const ListLayout& list) {
  for (int r = 0; r < kVisibleRows; ++r)
    AddZone(list.zoneX1, static_cast<int16_t>(162 + 16 * r), list.zoneX2,
            static_cast<int16_t>(176 + 16 * r));
}

void DrawSelector(std::string_view title) {
  MouseHide();
  for (const Label& label : kLabels) OutTextXY(label.x, label.y, label.text);
  for (const Rect& r : kOutlines) DrawRectangle(r.x1, r.y1, r.x2, r.y2);
  for (const auto& arrow : kArrows) FillPolygon(arrow, kArrowPoints);
  const auto titleLength = static_cast<int16_t>(title.size());
  OutTextXY(static_cast<int16_t>(kAcceptX + (kAcceptWidth - 8 * titleLength) / 2), kTitleY, title);
  for (const Rect& z : kFixedZones) AddZone(z.x1, z.y1, z.x2, z.y2);
  MouseShow();
}

struct SelectorState {
  std::string mask;
  int fileTop = 1, dirTop = 1;
  int dirTotal = 0;
  int visibleFiles = 0, visibleDirs = 0;
  ZoneCode firstDirCode = 0, firstFileCode = 0;
};

void RunListingPass(SelectorState& s, std::string_view name) {
  s.mask = MaskForName(name, s.mask);
  if (s.mask.empty()) s.mask = "*.*";  // a first name without "." lists every file
  KeepZones(kZoneCancel);
  MouseHide();
  ClearList(kFileRows);
  ClearList(kDirRows);
  MouseShow();
  s.dirTotal = FillSelectorLists(s.mask);

  s.visibleDirs = s.dirTotal < kVisibleRows ? s.dirTotal : kVisibleRows;
  s.firstDirCode = NextZoneCode();
  RegisterRowZones(kDirRows);
  if (s.dirTotal < kVisibleRows) DropZones(static_cast<uint8_t>(kVisibleRows - s.dirTotal));
  for (int r = 1; r <= s.visibleDirs; ++r) WriteDirRow(r, r);

  const int files = gFileList.count;
  s.visibleFiles = files < kVisibleRows ? files : kVisibleRows;
  s.firstFileCode = NextZoneCode();
  RegisterRowZones(kFileRows);
  if (files < kVisibleRows) DropZones(static_cast<uint8_t>(kVisibleRows - files));
  for (int r = 1; r <= s.visibleFiles; ++r) WriteFileRow(r, r);

  s.fileTop = 1;
  s.dirTop = 1;
}

void ScrollDown(const ListLayout& list) {
  ScrollRowsDown(list.interior.x1, list.interior.y1, list.interior.x2, list.interior.y2);
}

void ScrollUp(const ListLayout& list) {
  ScrollRowsUp(list.interior.x1, list.interior.y1, list.interior.x2, list.interior.y2);
}

void PickDirectoryEntry(int entry) {
  const std::string_view text = DirListEntry(entry).View();
  if (!text.empty() && text[0] == '-') {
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
      if (s.fileTop > 1) {
        ScrollDown(kFileRows);
        --s.fileTop;
        WriteFileRow(1, s.fileTop);
      }
      return false;
    case kZoneFilesDown:
      if (s.fileTop + kVisibleRows <= gFileList.count) {
        ScrollUp(kFileRows);
        ++s.fileTop;
        WriteFileRow(kVisibleRows, s.fileTop + kVisibleRows - 1);
      }
      return false;
    case kZoneDirsUp:
      if (s.dirTop > 1) {
        ScrollDown(kDirRows);
        --s.dirTop;
        WriteDirRow(1, s.dirTop);
      }
      return false;
    case kZoneDirsDown:
      if (s.dirTop + kVisibleRows <= s.dirTotal) {
        ScrollUp(kDirRows);
        ++s.dirTop;
        WriteDirRow(kVisibleRows, s.dirTop + kVisibleRows - 1);
      }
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
  if (code >= s.firstFileCode && code < s.firstFileCode + s.visibleFiles) {
    name = FileListEntry(s.fileTop + (code - s.firstFileCode)).View();
    MouseHide();
    ClearRect(kNameArea.x1, kNameArea.y1, kNameArea.x2, kNameArea.y2);
    WriteName(name);
    MouseShow();
    return false;
  }
  if (code >= s.firstDirCode && code < s.firstDirCode + s.visibleDirs) {
    PickDirectoryEntry(s.dirTop + (code - s.firstDirCode));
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
    FileListEntry(gFileList.count).Assign(entry.name);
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
      DirListEntry(gDirList.count).Assign(entry.name);
    }
    found = FindNextEntry(search, entry);
  }
}

int FillSelectorLists(std::string_view mask) {
  const int drives = CountDrives();
  ListDirectories(kDirListCapacity - drives);
  for (int i = 1; i <= drives; ++i) {
    const char entry[] = {'-', static_cast<char>('a' + i - 1), '-'};
    DirListEntry(gDirList.count + i).Assign(std::string_view(entry, 3));
  }
  ListFiles(mask);
  return gDirList.count + drives;
}

void ResetFileSelectorForTests() {
  gFileList = FileList{};
  gDirList = DirList{};
}
