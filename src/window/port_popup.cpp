#include "window/port_popup.h"

#include <string>
#include <vector>

#include "midi/mpu.h"
#include "midi/voice_audition.h"
#include "platform/surface.h"
#include "state/audition.h"
#include "state/midi_ports.h"
#include "ui/dialogs.h"
#include "ui/key_wait.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/zones.h"

namespace {

constexpr char kTitle[] = "MIDI ports";
constexpr char kNoInput[] = "None";
constexpr char kCheckMark[] = "\xFB";  // code page 437's check mark
constexpr int16_t kTitleY = 70;

// Two columns, inputs left and outputs right, one row per port.
struct PortColumn {
  const char* heading;
  int16_t x;  // the mark's x; the name starts two characters further
};
constexpr PortColumn kInColumn = {"MIDI in:", 72};
constexpr PortColumn kOutColumn = {"MIDI out:", 324};
constexpr int16_t kHeadingY = 90, kFirstRowY = 108, kRowHeight = 16;
constexpr int kRowsMax = 16;
constexpr int kNameChars = 28;
constexpr Button kCloseButton = {{284, 384, 356, 404}, "Close", 300, 391};
static_assert(kFirstRowY + kRowHeight * kRowsMax + 8 < kCloseButton.frame.y1,
              "the line under the rows stays above Close");

struct PortLists {
  std::vector<std::string> ins, outs;  // as listed, "None" and the instrument first
  size_t moreIns = 0, moreOuts = 0;    // listed past the rows, not shown
};

// The names the rows hold; how many were left out.
size_t KeepRows(std::vector<std::string>& names) {
  if (names.size() <= kRowsMax) return 0;
  const size_t more = names.size() - kRowsMax;
  names.resize(kRowsMax);
  return more;
}

PortLists ListPorts() {
  PortLists lists;
  lists.ins.push_back(kNoInput);
  lists.outs.push_back(kBuiltInOutput);
  if (const MidiPortService* service = GetMidiPortService()) {
    std::vector<std::string> ins, outs;
    if (service->list(ins, outs)) {
      lists.ins.insert(lists.ins.end(), ins.begin(), ins.end());
      lists.outs.insert(lists.outs.end(), outs.begin(), outs.end());
    }
  }
  lists.moreIns = KeepRows(lists.ins);
  lists.moreOuts = KeepRows(lists.outs);
  return lists;
}

int16_t RowY(size_t row) {
  return static_cast<int16_t>(kFirstRowY + kRowHeight * static_cast<int>(row));
}

Rect RowZone(const PortColumn& column, size_t row) {
  return {static_cast<int16_t>(column.x - 4), static_cast<int16_t>(RowY(row) - 4),
          static_cast<int16_t>(column.x + 8 * (kNameChars + 2) + 3),
          static_cast<int16_t>(RowY(row) + 11)};
}

bool InUse(const std::string& listed, const std::string& inUse, bool input) {
  if (input && listed == kNoInput) return inUse.empty();
  return listed == inUse;
}

void DrawMarks(const PortColumn& column, const std::vector<std::string>& names,
               const std::string& inUse, bool input) {
  for (size_t row = 0; row < names.size(); ++row) {
    // Text is drawn in ink only: the cell is cleared for a mark taken away.
    ClearRect(column.x, RowY(row), static_cast<int16_t>(column.x + 7),
              static_cast<int16_t>(RowY(row) + 7));
    if (InUse(names[row], inUse, input)) OutTextXY(column.x, RowY(row), kCheckMark);
  }
}

// The rows, and under the last one how many ports there are besides.
void DrawColumn(const PortColumn& column, const std::vector<std::string>& names, size_t more) {
  OutTextXY(column.x, kHeadingY, column.heading);
  for (size_t row = 0; row < names.size(); ++row) {
    OutTextXY(static_cast<int16_t>(column.x + 16), RowY(row), names[row].substr(0, kNameChars));
    AddZone(RowZone(column, row));
  }
  if (more > 0)
    OutTextXY(static_cast<int16_t>(column.x + 16), RowY(kRowsMax),
              "and " + std::to_string(more) + " more");
}

void DrawAllMarks(const PortLists& lists) {
  MouseHide();
  DrawMarks(kInColumn, lists.ins, MidiInInUse(), true);
  DrawMarks(kOutColumn, lists.outs, MidiOutInUse(), false);
  MouseShow();
}

bool Inside(const Rect& r, int16_t x, int16_t y) {
  return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

// Connects the ports; false when they could not be opened (the ports in use
// stay).
bool Connect(const std::string& in, const std::string& out) {
  const MidiPortService* service = GetMidiPortService();
  if (!service) return out == kBuiltInOutput && in.empty();
  if (!service->connect(in, out)) return false;
  NoteMidiPortsInUse(in, out);
  RestartMidiInterface();
  return true;
}

// The side picked with the other as it is in use; where that pair cannot
// be opened (the other side's port or its server has gone, or it was the
// program's own), the other side falls back to None or the built-in
// instrument: those two, and any port present, can always be chosen.
bool ConnectPicked(bool input, const std::string& picked) {
  const std::string in = input ? (picked == kNoInput ? "" : picked) : MidiInInUse();
  const std::string out = input ? MidiOutInUse() : picked;
  if (Connect(in, out)) return true;
  if (input) return out != kBuiltInOutput && Connect(in, kBuiltInOutput);
  return !in.empty() && Connect("", out);
}

}  // namespace

void RestartMidiInterface() {
  ResetMpuLink();  // a link that had failed gets its chance on the new ports
  MpuWriteCommand(kMpuReset);
  MpuFlushInput();
  MpuWriteCommand(kMpuEnterUart);
  SendSplitProgramChanges();
  UpdateAuditionNote();
}

void RunPortPopup() {
  const PortLists lists = ListPorts();
  ResetZones();
  MouseHide();
  OpenPopup(kPortBox);
  WriteCentred(kPortBox, kTitleY, kTitle);
  DrawColumn(kInColumn, lists.ins, lists.moreIns);
  DrawColumn(kOutColumn, lists.outs, lists.moreOuts);
  DrawButton(kCloseButton);
  AddZone(Inset(kCloseButton.frame, kZoneInset));
  const auto closeCode = static_cast<ZoneCode>(lists.ins.size() + lists.outs.size() + 1);
  MouseShow();
  DrawAllMarks(lists);
  std::string failed;
  for (;;) {
    const ZoneCode code = WaitZoneOrEscape();
    if (code == kEscapePressed || code == closeCode) break;
    if (code == kNoZone) {
      uint16_t buttons;
      int16_t x, y;
      MouseRead(buttons, x, y);
      if (!Inside(kPortBox, x, y)) break;
      WaitRelease();
      continue;
    }
    const bool input = code <= lists.ins.size();
    const std::string& picked =
        input ? lists.ins[code - 1] : lists.outs[code - 1 - lists.ins.size()];
    if (!ConnectPicked(input, picked)) {
      failed = picked;
      break;
    }
    DrawAllMarks(lists);
    WaitRelease();
  }
  ResetZones();
  ClosePopup();
  if (!failed.empty()) MessageBox("Cannot open " + failed.substr(0, kNameChars) + " !");
}
