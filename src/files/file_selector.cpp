#include "files/file_selector.h"

#include <algorithm>
#include <bit>

#include "platform/example_banks.h"
#include "platform/file_services.h"
#include "platform/surface.h"
#include "ui/dialogs.h"
#include "ui/key_wait.h"
#include "ui/line_editor.h"
#include "ui/list_box.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/rect.h"
#include "ui/zones.h"

namespace {

// The lists of the last listing pass.
struct FileList {
  ListEntry entries[kFileListCapacity];
  uint16_t count;
  bool cut;  // there were more
};
struct DirList {
  ListEntry entries[kDirListCapacity + 1 + kDriveCapacity + 1];  // the last: the examples
  uint16_t count;  // subdirectories and ".."; the drive entries follow
  bool cut;
};
// Made at compile time: a dynamic initializer would touch every page of it
// at start, megabytes the process would hold before it needs them.
constinit FileList gFileList{};
constinit DirList gDirList{};
// The directory the selector lists, absolute and as on disk; empty until the
// first listing takes the process's working directory. The selector never
// changes the process's own.
DiskPath gDirectory;

constexpr char kExamplesEntry[] = "examples";  // shown in brackets, as every entry

ListEntry& FileEntryAt(int i) {
  return gFileList.entries[i - 1];
}

ListEntry& DirEntryAt(int i) {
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

// The zones the selector registers first, in this order, with the arrows of
// the file list and then of the directory list between the name field and
// the buttons; the lists' rows follow.
enum SelectorZone : ZoneCode {
  kZoneNameField = 1,
  kZoneAccept = 6,
  kZoneCancel = 7,
};
// What the wait gives for a list key (Up, Down, PgUp, PgDn, Home, End).
constexpr ZoneCode kZoneListKey = 250;
uint8_t gListKey = 0;  // the scan code of the key kZoneListKey stands for
constexpr int kListCount = 2, kArrowsPerList = 2;
static_assert(kZoneAccept == kZoneNameField + 1 + kListCount * kArrowsPerList);
static_assert(kZoneCancel == kZoneAccept + 1);

constexpr Rect kNameField = {140, 120, 422, 140};
constexpr Rect kAcceptButton = {428, 160, 500, 180};
constexpr Rect kCancelButton = {428, 248, 500, 268};

constexpr Rect kNameArea = Inset(kNameField, 1);
constexpr Rect kNameEditBox = {148, 126, 414, 134};  // the name is written from its corner
constexpr int kNameFits = 34;                        // characters from there to the outline
constexpr int kNameMax = 1024;  // a name or path typed: the field scrolls past what it shows
constexpr int16_t kTitleY = 167;

constexpr int kFileRowFits = 13;
constexpr int kDirNameFits = 12;  // inside the brackets, of which the last may be cut

std::string FileText(int entry) {
  const ListEntry& e = FileListEntry(entry);
  return ShortenForRow(e.text.View(), kFileRowFits, e.differsAt);
}

std::string DirText(int entry) {
  const ListEntry& e = DirListEntry(entry);
  return "[" + ShortenForRow(e.text.View(), kDirNameFits, e.differsAt) + "]";
}

constexpr int16_t kFirstRowTextY = 166;
constexpr int kRows = 8;
constexpr ListLayout kFileRows = {{140, 160, 260, 290},
                                  {266, 160, 282, 222},
                                  {266, 228, 282, 290},
                                  150,
                                  kFirstRowTextY,
                                  kFileRowFits,
                                  kRows,
                                  {FileText}};
constexpr ListLayout kDirRows = {{288, 160, 400, 290},
                                 {406, 160, 422, 222},
                                 {406, 228, 422, 290},
                                 290,
                                 kFirstRowTextY,
                                 kDirNameFits + 1,
                                 kRows,
                                 {DirText}};

constexpr char kCutMark = '~';
constexpr int kKeptStart = 4;  // of a name shown from where it differs

constexpr char kCannotEnter[] = "Cannot enter ";
constexpr char kMessageEnd[] = " !";
constexpr char kCutStart[] = "Only ";
constexpr char kFilesCutEnd[] = " files are listed !";
constexpr char kDirsCutEnd[] = " dirs are listed !";

// A name longer than the field shows its end, as it was typed.
void WriteName(std::string_view name) {
  const size_t fits = kNameFits;
  OutTextXY(kNameEditBox.x1, kNameEditBox.y1,
            name.size() <= fits ? name : name.substr(name.size() - fits));
}

struct SelectorState {
  std::string_view title;
  std::string mask;
  DiskPath reportedCut;  // the directory whose cut lists were reported
  ListView files{&kFileRows}, dirs{&kDirRows};
  // The last file picked: while the name field shows its text, the name
  // stands for it, also where another entry reads the same.
  std::string pickedText;
  DiskPath pickedDisk;
};

void DrawSelector(SelectorState& s) {
  MouseHide();
  for (const Label& label : kLabels) OutTextXY(label.x, label.y, label.text);
  for (const Rect& frame : {kNameField, kAcceptButton, kCancelButton}) DrawFrame(frame);
  DrawListBox(kFileRows);
  DrawListBox(kDirRows);
  WriteCentred(kAcceptButton, kTitleY, s.title);
  AddZone(Inset(kNameField, kZoneInset));
  AddListArrowZones(s.files);
  AddListArrowZones(s.dirs);
  AddZone(Inset(kAcceptButton, kZoneInset));
  AddZone(Inset(kCancelButton, kZoneInset));
  MouseShow();
}

void OpenSelector(SelectorState& s, std::string_view name) {
  ResetZones();
  OpenPopup(kPopup.x1, kPopup.y1, kPopup.x2, kPopup.y2);
  DrawSelector(s);
  MouseHide();
  WriteName(name);
  MouseShow();
}

// A message needs the one popup: the selector closes for it and opens again
// as it was; the lists are read again after.
void ShowSelectorMessage(SelectorState& s, std::string_view name, std::string_view message) {
  ClosePopup();
  MessageBox(message);
  WaitRelease();  // the press on OK picks nothing in the selector
  OpenSelector(s, name);
}

// Once per directory: that a list holds only the first entries.
bool ReportCutLists(SelectorState& s, std::string_view name) {
  if ((!FileListCut() && !DirListCut()) || s.reportedCut.bytes == SelectorDirectory().bytes)
    return false;
  s.reportedCut = SelectorDirectory();
  if (FileListCut())
    ShowSelectorMessage(s, name, kCutStart + std::to_string(kFileListCapacity) + kFilesCutEnd);
  if (DirListCut())
    ShowSelectorMessage(s, name, kCutStart + std::to_string(kDirListCapacity) + kDirsCutEnd);
  return true;
}

void RunListingPass(SelectorState& s, std::string_view name) {
  s.mask = MaskForName(name, s.mask);
  if (s.mask.empty()) s.mask = "*.*";  // a first name without "." lists every file
  KeepZones(kZoneCancel);
  const int dirTotal = FillSelectorLists(s.mask);
  ShowListRows(s.dirs, dirTotal);
  ShowListRows(s.files, FileListCount());
}

// The directory an entry leads to: "..", lexically, the one the selector
// came from; a drive, its current directory; the examples, the example banks.
DiskPath DirectoryOfEntry(const ListEntry& picked) {
  switch (picked.kind) {
    case EntryKind::Examples:
      return ExampleDirectory();
    case EntryKind::Drive:
      return DriveDirectory(picked.drive);
    case EntryKind::Parent:
      return ParentOfDiskPath(gDirectory);
    default:
      return JoinDiskPath(gDirectory, {std::string(picked.diskName.View())});
  }
}

// False when the directory cannot be entered (or has gone since the listing).
bool PickDirectoryEntry(int entry) {
  const DiskPath next = DirectoryOfEntry(DirListEntry(entry));
  if (!CanEnterDirectory(next)) return false;
  gDirectory = next;
  return true;
}

// The process's working directory; where that has gone, the one the program
// was started in as its shell said (the program never changes directory).
DiskPath StartingDirectory() {
  const DiskPath here = CurrentDiskDirectory();
  if (!here.bytes.empty()) return here;
  const DiskPath said = {EnvironmentValue("PWD").value_or("")};
  return IsAbsoluteDiskPath(said) ? said : DiskPath{"/"};
}

// The directory to list from now on: the one given or, before the first
// listing, the process's working directory.
void TakeDirectory(const DiskPath& directory) {
  gDirectory = directory;
  if (gDirectory.bytes.empty()) gDirectory = StartingDirectory();
}

// Acts on one press; true when the lists must be read again.
bool ActOnZone(SelectorState& s, ZoneCode code, std::string& name, bool& done) {
  switch (code) {
    case kZoneNameField:
      EditLine(kNameEditBox.x1, kNameEditBox.y1, kNameEditBox.x2, kNameEditBox.y2, name, kNameMax);
      return true;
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
  ListAction onFiles = ActOnListZone(s.files, code);
  if (onFiles.scrolled) return false;
  if (code == kZoneListKey) {
    onFiles.picked = ListEntryForKey(s.files, gListKey);
    if (onFiles.picked) ShowListEntry(s.files, onFiles.picked);
  }
  if (const int file = onFiles.picked) {
    name = FileListEntry(file).text.View();
    s.pickedText = name;
    s.pickedDisk = {std::string(FileListEntry(file).diskName.View())};
    MouseHide();
    ClearArea(kNameArea);
    WriteName(name);
    MouseShow();
    return false;
  }
  const ListAction onDirs = ActOnListZone(s.dirs, code);
  if (const int dir = onDirs.picked) {
    if (!PickDirectoryEntry(dir))
      ShowSelectorMessage(s, name,
                          kCannotEnter + std::string(DirListEntry(dir).text.View()) + kMessageEnd);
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

namespace {

// The selector's keys: Return takes the name as its button does, Esc
// cancels, the list keys walk the file list; other keys typed here are
// dropped.
ZoneCode TakeSelectorKey() {
  TypedKey key;
  while (TakeTypedKey(key)) {
    if (key.code == kKeyReturn) return kZoneAccept;
    if (key.code == kKeyEscape) return kZoneCancel;
    if (key.code == 0) {
      gListKey = key.scan;
      return kZoneListKey;
    }
  }
  return kNoZone;
}

bool Inside(const Rect& r, int16_t x, int16_t y) {
  return r.x1 < x && r.y1 < y && x < r.x2 && y < r.y2;
}

// The wheel over a list scrolls it as its arrows do, a row a turn.
SelectorState* gWheelLists = nullptr;
ZoneCode TakeSelectorWheel(int16_t x, int16_t y, int notches) {
  for (const ListView* list : {&gWheelLists->files, &gWheelLists->dirs})
    if (Inside(list->layout->outline, x, y))
      return static_cast<ZoneCode>(notches > 0 ? list->upCode : list->downCode);
  return kNoZone;
}

ChosenName RunSelector(std::string_view title, std::string_view proposal,
                       const DiskPath& proposedDisk) {
  const DiskPath before = gDirectory;
  std::string name(proposal);
  SelectorState state;
  state.title = title;
  OpenSelector(state, name);
  if (!proposedDisk.bytes.empty()) {
    state.pickedText = name;
    state.pickedDisk = proposedDisk;
  }
  bool done = false;
  bool relist = true;
  while (relist) {
    RunListingPass(state, name);
    if (ReportCutLists(state, name)) continue;  // the selector opened again: list again
    relist = false;
    while (!relist && !done) {
      gWheelLists = &state;
      const ZoneCode code = WaitZoneOrWheel(true, TakeSelectorKey, TakeSelectorWheel);
      relist = ActOnZone(state, code, name, done);
      WaitRelease();  // one press, one step
    }
  }
  gWheelLists = nullptr;
  ClosePopup();
  ResetZones();
  if (name.empty()) {
    gDirectory = before;  // Cancel: the next selector starts where this one did
    return {};
  }
  if (!state.pickedText.empty() && name == state.pickedText)
    return {name, JoinDiskPath(gDirectory, state.pickedDisk)};
  // A name typed without an extension, of no file there, gets the one the
  // list shows (".480" for banks, ".SYX" for Export).
  const size_t base = name.find_last_of('/') + 1;
  if (name.find('.', base) == std::string::npos && state.mask.size() > 2 &&
      state.mask.rfind("*.", 0) == 0 && state.mask != "*.*" &&
      !FileExists(ResolveNameIn(gDirectory, name)))
    name += state.mask.substr(1);
  return {name, ResolveNameIn(gDirectory, name)};
}

}  // namespace

ChosenName SelectFile(std::string_view title, std::string_view proposal) {
  TakeDirectory(gDirectory);
  return RunSelector(title, proposal, {});
}

ChosenName SelectFileAt(std::string_view title, const DiskPath& file) {
  const DiskPath before = gDirectory;
  TakeDirectory(ParentOfDiskPath(file));
  const DiskPath base = BaseOfDiskPath(file);
  ChosenName chosen = RunSelector(title, ConvertNameToText(base), base);
  if (chosen.text.empty()) gDirectory = before;
  return chosen;
}

DiskPath SelectorDirectory() {
  TakeDirectory(gDirectory);
  return gDirectory;
}

bool FileExists(std::string_view name) {
  return !name.empty() && OpenByteFile(name) != nullptr;
}

bool FileExists(const DiskPath& path) {
  return !path.bytes.empty() && OpenByteFile(path) != nullptr;
}

uint8_t CountDrives() {
  return static_cast<uint8_t>(std::popcount(ListDrives()));
}

namespace {

void SetEntry(ListEntry& e, std::string_view text, std::string_view diskName, EntryKind kind) {
  e.text.Assign(text);
  e.diskName.Assign(diskName);
  e.kind = kind;
  e.drive = 0;
  e.differsAt = 0;
}

size_t CommonStart(const ListEntry& a, const ListEntry& b) {
  const std::string_view x = a.text.View(), y = b.text.View();
  const size_t n = std::min(x.size(), y.size());
  size_t i = 0;
  while (i < n && x[i] == y[i]) ++i;
  return i;
}

// Where each entry's text first differs from those next to it in the list.
void MarkDifferences(ListEntry* entries, int count) {
  for (int i = 0; i < count; ++i) {
    size_t at = 0;
    if (i > 0) at = std::max(at, CommonStart(entries[i], entries[i - 1]));
    if (i + 1 < count) at = std::max(at, CommonStart(entries[i], entries[i + 1]));
    entries[i].differsAt = static_cast<uint8_t>(std::min<size_t>(at, kListNameMax));
  }
}

// The directory is gone or closed: its nearest parent that may be entered.
void FallBackToAnEnteredDirectory() {
  while (!CanEnterDirectory(gDirectory) && gDirectory.bytes != "/")
    gDirectory = ParentOfDiskPath(gDirectory);
}

}  // namespace

std::string ShortenForRow(std::string_view text, int width, int differsAt) {
  const auto fits = static_cast<size_t>(width);
  if (text.size() <= fits) return std::string(text);
  const auto at = static_cast<size_t>(differsAt);
  if (at + 1 < fits) return std::string(text.substr(0, fits - 1)) + kCutMark;
  const size_t room = fits - 1 - kKeptStart;
  const size_t from = std::min(at, text.size() - room);
  return std::string(text.substr(0, kKeptStart)) + kCutMark + std::string(text.substr(from, room));
}

void ListFiles(std::string_view mask) {
  gFileList.count = 0;
  DirSearch search;
  DirEntry entry;
  bool found = FindFirstEntryIn(search, gDirectory, mask, kAttrArchive, entry);
  while (found && gFileList.count < kFileListCapacity) {
    ++gFileList.count;
    SetEntry(FileEntryAt(gFileList.count), entry.name, entry.diskName.bytes, EntryKind::File);
    found = FindNextEntry(search, entry);
  }
  gFileList.cut = found;
  MarkDifferences(gFileList.entries, gFileList.count);
}

void ListDirectories() {
  gDirList.count = 0;
  gDirList.cut = false;
  DirSearch search;
  DirEntry entry;
  int subdirectories = 0;
  for (bool found = FindFirstEntryIn(search, gDirectory, "*.*", kAttrDirectory, entry); found;
       found = FindNextEntry(search, entry)) {
    if (entry.attributes != kAttrDirectory) continue;  // hidden ones and files
    const bool parent = entry.diskName.bytes == "..";
    if (!parent && subdirectories == kDirListCapacity) {
      gDirList.cut = true;
      continue;  // ".." may still come
    }
    if (!parent) ++subdirectories;
    ++gDirList.count;
    SetEntry(DirEntryAt(gDirList.count), entry.name, entry.diskName.bytes,
             parent ? EntryKind::Parent : EntryKind::Directory);
  }
  MarkDifferences(gDirList.entries, gDirList.count);
}

int FillSelectorLists(std::string_view mask) {
  TakeDirectory(gDirectory);
  FallBackToAnEnteredDirectory();
  const uint32_t present = ListDrives();
  ListDirectories();
  int drives = 0;
  for (int letter = 0; letter < kDriveCapacity; ++letter) {
    if (!(present & (1u << letter))) continue;
    const char text[] = {'-', static_cast<char>('a' + letter), '-'};
    ListEntry& e = DirEntryAt(gDirList.count + ++drives);
    SetEntry(e, std::string_view(text, 3), "", EntryKind::Drive);
    e.drive = static_cast<uint8_t>(letter);
  }
  const int examples = ExampleDirectory().bytes.empty() ? 0 : 1;
  if (examples)
    SetEntry(DirEntryAt(gDirList.count + drives + 1), kExamplesEntry, "", EntryKind::Examples);
  ListFiles(mask);
  return gDirList.count + drives + examples;
}

bool FileListCut() {
  return gFileList.cut;
}

bool DirListCut() {
  return gDirList.cut;
}

int FileListCount() {
  return gFileList.count;
}

const ListEntry& FileListEntry(int i) {
  return FileEntryAt(i);
}

int DirListCount() {
  return gDirList.count;
}

const ListEntry& DirListEntry(int i) {
  return DirEntryAt(i);
}

void ResetFileSelector() {
  gFileList.count = 0;
  gFileList.cut = false;
  gDirList.count = 0;
  gDirList.cut = false;
  gDirectory = {};
}
