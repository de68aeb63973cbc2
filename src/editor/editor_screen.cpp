#include "editor/editor_screen.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "core/bank_history.h"
#include "core/voice_bank.h"
#include "editor/graphs.h"
#include "editor/midi_learn.h"
#include "editor/parameter_map.h"
#include "midi/split_thru.h"
#include "midi/voice_audition.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "ui/dialogs.h"
#include "ui/key_wait.h"
#include "ui/line_editor.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/rect.h"
#include "ui/zones.h"

namespace {

enum EditorZone : ZoneCode {
  kZoneNameField = 67,
  kZonePlay = 68,
  kZoneCancel = 69,
  kZoneDone = 70,
  kZoneCompare = 71,
};

struct Caption {
  const char* text;
  int16_t x, y;
};

struct Section {
  Caption heading;
  Rect frame;
};
constexpr Section kSections[] = {
    {{" MODULATOR:", 0, 3}, {0, 12, 639, 185}},
    {{" CARRIER:", 0, 193}, {0, 202, 639, 375}},
    {{" GLOBAL:", 0, 383}, {0, 394, 639, 479}},
};

// The modulator's boxes; the carrier's are drawn kCarrierDrop lower.
struct GraphBox {
  Rect box;
  Caption caption;  // text nullptr: none
};
constexpr GraphBox kGraphBoxes[] = {
    {kWaveBox, {"SINE TABLE", 55, 87}},
    {kKeyScalingBox, {"KEY SCALING", 50, 171}},
    {kEnvelopeBox, {nullptr, 0, 0}},
};

// The arrow box: two squares with a triangle each, 21 x 61 pixels; the value
// is printed in the gap between them.
constexpr Rect kArrowBox = {10, 21, 30, 81};
constexpr Rect kArrowSquares[] = {{10, 21, 30, 41}, {10, 61, 30, 81}};  // upper, lower
constexpr PolyPoint kUpTriangle[] = {{20, 26}, {24, 35}, {16, 35}, {20, 26}};
constexpr PolyPoint kDownTriangle[] = {{16, 67}, {20, 76}, {24, 67}, {16, 67}};

// One control of the screen in registration order: an arrow box at (x1, y1)
// gives two zones (upper, lower); any other control is the rectangle drawn,
// its zone shrunk by 2 on every side.
enum class ControlKind : uint8_t { ArrowBox, Box };
struct Control {
  Caption label;
  ControlKind kind;
  Rect place;  // arrow box: its top-left corner only
};
constexpr Control kControls[] = {
    {{"FREQ", 6, 87}, ControlKind::ArrowBox, {10, 21, 0, 0}},                // 1, 2
    {{"FORM", 149, 87}, ControlKind::ArrowBox, {155, 21, 0, 0}},             // 3, 4
    {{"DETUNE", 192, 87}, ControlKind::ArrowBox, {205, 21, 0, 0}},           // 5, 6
    {{"COARSE", 257, 87}, ControlKind::Box, {251, 60, 309, 80}},             // 7
    {{"AMPMOD", 257, 47}, ControlKind::Box, {251, 21, 309, 41}},             // 8
    {{"LO", 13, 171}, ControlKind::ArrowBox, {10, 105, 0, 0}},               // 9, 10
    {{"HI", 160, 171}, ControlKind::ArrowBox, {155, 105, 0, 0}},             // 11, 12
    {{"RATE", 200, 171}, ControlKind::ArrowBox, {205, 105, 0, 0}},           // 13, 14
    {{"LEVEL", 260, 171}, ControlKind::ArrowBox, {269, 105, 0, 0}},          // 15, 16
    {{"FREQ", 6, 277}, ControlKind::ArrowBox, {10, 211, 0, 0}},              // 17, 18
    {{"FORM", 149, 277}, ControlKind::ArrowBox, {155, 211, 0, 0}},           // 19, 20
    {{"DETUNE", 192, 277}, ControlKind::ArrowBox, {205, 211, 0, 0}},         // 21, 22
    {{"COARSE", 257, 277}, ControlKind::Box, {251, 250, 309, 270}},          // 23
    {{"AMPMOD", 257, 237}, ControlKind::Box, {251, 211, 309, 231}},          // 24
    {{"LO", 13, 361}, ControlKind::ArrowBox, {10, 295, 0, 0}},               // 25, 26
    {{"HI", 160, 361}, ControlKind::ArrowBox, {155, 295, 0, 0}},             // 27, 28
    {{"RATE", 200, 361}, ControlKind::ArrowBox, {205, 295, 0, 0}},           // 29, 30
    {{"LEVEL", 260, 361}, ControlKind::ArrowBox, {269, 295, 0, 0}},          // 31, 32
    {{"DELAY", 3, 465}, ControlKind::ArrowBox, {10, 400, 0, 0}},             // 33, 34
    {{"LEVEL", 48, 465}, ControlKind::ArrowBox, {57, 400, 0, 0}},            // 35, 36
    {{"VIBRATO", 97, 424}, ControlKind::Box, {95, 400, 153, 420}},           // 37
    {{"TREMOLO LEVEL", 130, 465}, ControlKind::ArrowBox, {171, 400, 0, 0}},  // 38, 39
    {{"SUSTAIN", 211, 424}, ControlKind::Box, {209, 400, 267, 420}},         // 40
    {{"FEEDBACK", 263, 465}, ControlKind::ArrowBox, {283, 400, 0, 0}},       // 41, 42
    {{"AR", 348, 171}, ControlKind::ArrowBox, {345, 105, 0, 0}},             // 43, 44
    {{"D1L", 395, 171}, ControlKind::ArrowBox, {395, 105, 0, 0}},            // 45, 46
    {{"D1R", 444, 171}, ControlKind::ArrowBox, {445, 105, 0, 0}},            // 47, 48
    {{"D2R", 494, 171}, ControlKind::ArrowBox, {495, 105, 0, 0}},            // 49, 50
    {{"RR", 548, 171}, ControlKind::ArrowBox, {545, 105, 0, 0}},             // 51, 52
    {{"SRR", 594, 171}, ControlKind::ArrowBox, {595, 105, 0, 0}},            // 53, 54
    {{"AR", 348, 361}, ControlKind::ArrowBox, {345, 295, 0, 0}},             // 55, 56
    {{"D1L", 395, 361}, ControlKind::ArrowBox, {395, 295, 0, 0}},            // 57, 58
    {{"D1R", 444, 361}, ControlKind::ArrowBox, {445, 295, 0, 0}},            // 59, 60
    {{"D2R", 494, 361}, ControlKind::ArrowBox, {495, 295, 0, 0}},            // 61, 62
    {{"RR", 548, 361}, ControlKind::ArrowBox, {545, 295, 0, 0}},             // 63, 64
    {{"SRR", 594, 361}, ControlKind::ArrowBox, {595, 295, 0, 0}},            // 65, 66
    {{"Name:", 334, 409}, ControlKind::Box, {377, 400, 631, 423}},           // 67
    {{"Play", 390, 450}, ControlKind::Box, {377, 443, 435, 463}},            // 68
    {{"Cancel", 505, 450}, ControlKind::Box, {498, 443, 556, 463}},          // 69
    {{"Done", 586, 450}, ControlKind::Box, {572, 443, 630, 463}},            // 70
    {{"A/B", 455, 450}, ControlKind::Box, {441, 443, 491, 463}},             // 71
};

// The code of the first zone control i registers: an arrow box takes two.
constexpr int FirstCodeOf(size_t i) {
  int code = 1;
  for (size_t k = 0; k < i; ++k) code += kControls[k].kind == ControlKind::ArrowBox ? 2 : 1;
  return code;
}
constexpr bool RegisteredAs(std::string_view label, ZoneCode code) {
  for (size_t i = 0; i < std::size(kControls); ++i)
    if (FirstCodeOf(i) == code) return label == kControls[i].label.text;
  return false;
}
static_assert(RegisteredAs("Name:", kZoneNameField) && RegisteredAs("Play", kZonePlay) &&
              RegisteredAs("Cancel", kZoneCancel) && RegisteredAs("Done", kZoneDone) &&
              RegisteredAs("A/B", kZoneCompare));
static_assert(FirstCodeOf(std::size(kControls)) == kZoneCompare + 1, "A/B is the last zone");

// A/B: the voice as the editor opened it (A) against the edited one. The
// button's label says which is heard; Tab toggles as the button does, and a
// click with Ctrl held takes the edited voice as the new A.
constexpr char kCompareLabels[2][4] = {"A/B", "[A]"};
constexpr const Caption& kCompareCaption = kControls[std::size(kControls) - 1].label;
constexpr uint8_t kKeyTab = 9;

struct Compare {
  VoiceData snapshot;  // A
  VoiceData edited;    // kept here while A is in the edit buffer
  bool hearingA;
};

// The editor's own keys: Ctrl+Z and Ctrl+Y step back and forth through its
// edits (the main screen's undo never sees them).
constexpr ZoneCode kEditorUndo = 240, kEditorRedo = 241;
// A bound controller moved (MIDI learn); L typed: learn for the parameter
// under the pointer, else the one stepped last.
constexpr ZoneCode kEditorControl = 242, kEditorLearn = 245;
constexpr char kLearnKeys[] = "Ll";

// What ends the editor's wait besides a press: its keys, or the caller's
// close request. Other keys typed here are dropped.
ZoneCode (*gCloseRequest)() = nullptr;
ZoneCode TakeEditorCommand() {
  TypedKey key;
  while (TakeTypedKey(key)) {
    if (key.code == kKeyTab) return kZoneCompare;
    if (key.code == kKeyCtrlZ) return kEditorUndo;
    if (key.code == kKeyCtrlY) return kEditorRedo;
    if (key.code != 0 && std::strchr(kLearnKeys, key.code)) return kEditorLearn;
  }
  if (MappedControlWaits()) return kEditorControl;
  return gCloseRequest ? gCloseRequest() : kNoZone;
}

// An arrow held down steps again after kRepeatFirst, then at shorter and
// shorter intervals down to kRepeatFastest; the host timer says when.
constexpr std::chrono::milliseconds kRepeatFirst{400}, kRepeatStart{120}, kRepeatFastest{30};
bool gRepeatDue = false;

void NoteRepeatDue() {
  gRepeatDue = true;
}

// After the press's own step: steps again while the button stays down on
// the arrow (off it, the steps wait for the pointer to come back).
void RepeatHeldArrow(ZoneCode code) {
  uint16_t buttons;
  int16_t x, y;
  MouseLastRead(buttons, x, y);
  if (buttons == 0) return;  // the wheel, or a click already let go
  gRepeatDue = false;
  auto interval = kRepeatStart;
  HostSetTimer(kTimerHeldArrow, HostClock::now() + kRepeatFirst, NoteRepeatDue);
  for (;;) {
    RunWaitPassHook();
    MouseRead(buttons, x, y);
    if (buttons == 0) break;
    if (gRepeatDue) {
      gRepeatDue = false;
      if (HitTest(x, y) == code) {
        ApplyParameterCode(code, false);
        RefreshGraphs(code, false);
      }
      HostSetTimer(kTimerHeldArrow, HostClock::now() + interval, NoteRepeatDue);
      interval = std::max(kRepeatFastest, interval * 3 / 4);
    }
    HostIdleWait();
  }
  HostCancelTimer(kTimerHeldArrow);
  gRepeatDue = false;
}

// The wheel over an arrow box steps its value as its arrows do.
ZoneCode TakeEditorWheel(int16_t x, int16_t y, int notches);

// The editor's steps: the voice and its name before each change, the last
// kEditorSteps of them; a new change forgets what was undone.
constexpr int kEditorSteps = 64;
struct EditorState {
  VoiceData voice;
  std::string name;
};
struct EditorSteps {
  EditorState undo[kEditorSteps], redo[kEditorSteps];
  int undoCount, redoCount;
};

void PushStep(EditorState (&steps)[kEditorSteps], int& count, const EditorState& state) {
  if (count == kEditorSteps) {
    std::move(steps + 1, steps + kEditorSteps, steps);
    --count;
  }
  steps[count++] = state;
}

void RecordEditorStep(EditorSteps& steps, const EditorState& before) {
  PushStep(steps.undo, steps.undoCount, before);
  steps.redoCount = 0;
}

bool SameState(const EditorState& a, const EditorState& b) {
  return a.name == b.name && std::memcmp(a.voice.bytes, b.voice.bytes, kVoiceBytes) == 0;
}

void ShowCompareLabel(bool hearingA) {
  MouseHide();
  const auto x = kCompareCaption.x, y = kCompareCaption.y;
  ClearRect(x, y, static_cast<int16_t>(x + 23), static_cast<int16_t>(y + 7));
  OutTextXY(x, y, kCompareLabels[hearingA ? 1 : 0]);
  MouseShow();
}

// Puts the other voice into the edit buffer and shows it.
void ToggleCompare(Compare& c) {
  if (c.hearingA) {
    EditBuffer() = c.edited;
  } else {
    c.edited = EditBuffer();
    EditBuffer() = c.snapshot;
  }
  c.hearingA = !c.hearingA;
  DrawParametersAndGraphs();
  ShowCompareLabel(c.hearingA);
}

ZoneCode TakeEditorWheel(int16_t x, int16_t y, int notches) {
  const int16_t width = kArrowBox.x2 - kArrowBox.x1, height = kArrowBox.y2 - kArrowBox.y1;
  for (size_t i = 0; i < std::size(kControls); ++i) {
    const Control& c = kControls[i];
    if (c.kind != ControlKind::ArrowBox) continue;
    const Rect& p = c.place;
    if (x >= p.x1 && y >= p.y1 && x <= p.x1 + width && y <= p.y1 + height)
      return static_cast<ZoneCode>(FirstCodeOf(i) + (notches > 0 ? 0 : 1));
  }
  return kNoZone;
}

void RegisterControls(bool draw);

// The upper arrow's code of the arrow box whose value (between its arrows)
// is at the point; 0 for none.
ZoneCode ValueCodeAt(int16_t x, int16_t y) {
  const Rect upper = kArrowSquares[0], lower = kArrowSquares[1];
  for (size_t i = 0; i < std::size(kControls); ++i) {
    const Control& c = kControls[i];
    if (c.kind != ControlKind::ArrowBox) continue;
    const int dx = x - (c.place.x1 - kArrowBox.x1), dy = y - (c.place.y1 - kArrowBox.y1);
    if (dx >= upper.x1 && dx <= upper.x2 && dy > upper.y2 && dy < lower.y1)
      return static_cast<ZoneCode>(FirstCodeOf(i));
  }
  return 0;
}

// A value typed in place of the one shown (as shown: a LEVEL from 0, the
// loudest): brought into its range, with a word when it was outside. A
// switch has nothing to type; an empty line or no number changes nothing.
void TypeValue(ZoneCode code) {
  const ParameterRow& row = kParameterMap[code - 1];
  const VoiceField& field = kVoiceFields[row.field];
  if (field.display == FieldDisplay::Switch) return;
  const bool inverse = field.display == FieldDisplay::LevelInverse;
  const int low = inverse ? kLevelSilent - field.max : field.min;
  const int high = inverse ? kLevelSilent - field.min : field.max;
  std::string typed;
  ClearRect(row.x, row.y, static_cast<int16_t>(row.x + 24), static_cast<int16_t>(row.y + 8));
  EditLine(row.x, row.y, static_cast<int16_t>(row.x + 32), static_cast<int16_t>(row.y + 8), typed);
  const bool number = !typed.empty() && typed.find_first_not_of("0123456789") == std::string::npos;
  if (number) {
    const int wanted = std::stoi(typed);
    const int value = std::clamp(wanted, low, high);
    WriteVoiceField(EditBuffer(), row.field, inverse ? kLevelSilent - value : value);
    if (value != wanted) {
      MessageBox(std::string(field.name) + " takes " + std::to_string(low) + " to " +
                 std::to_string(high) + " !");
      WaitRelease();  // the press on OK is not the editor's
      ResetZones();   // the box took the editor's zones
      RegisterControls(false);
    }
  }
  StepParameter(row.x, row.y, row.field, true, true);  // the value as it is now
  RefreshGraphs(code, false);
}

// The working name is typed in this box (16 characters and the cursor).
constexpr Rect kNameText = {390, 408, 526, 418};

void ShowWorkingName(std::string_view name) {
  MouseHide();
  ClearRect(kNameText.x1, kNameText.y1, kNameText.x2, kNameText.y2);
  OutTextXY(kNameText.x1, kNameText.y1, name);
  MouseShow();
}

// Ctrl+Z or Ctrl+Y: the state one step back (or forth) is shown and heard;
// the one left goes to the other list. False when there is none.
bool StepEditor(EditorSteps& steps, bool back, std::string& workingName) {
  EditorState(&from)[kEditorSteps] = back ? steps.undo : steps.redo;
  int& fromCount = back ? steps.undoCount : steps.redoCount;
  if (fromCount == 0) return false;
  const EditorState now = {EditBuffer(), workingName};
  EditorState(&to)[kEditorSteps] = back ? steps.redo : steps.undo;
  int& toCount = back ? steps.redoCount : steps.undoCount;
  PushStep(to, toCount, now);
  const EditorState& then = from[--fromCount];
  EditBuffer() = then.voice;
  workingName = then.name;
  DrawParametersAndGraphs();
  ShowWorkingName(workingName);
  AuditionVoice(EditBuffer());
  return true;
}

void DrawArrowBoxOnce() {
  for (const Rect& r : kArrowSquares) DrawFrame(r);
  DrawPolygon(kUpTriangle, 4);
  DrawPolygon(kDownTriangle, 4);
}

void CopyArrowBoxes() {
  const Rect& box = kArrowBox;
  auto image = std::make_unique<uint8_t[]>(ImageSize(box.x1, box.y1, box.x2, box.y2));
  SaveImage(box.x1, box.y1, box.x2, box.y2, image.get());
  for (const Control& c : kControls) {
    if (c.kind != ControlKind::ArrowBox) continue;
    if (c.place.x1 == box.x1 && c.place.y1 == box.y1) continue;  // the original
    RestoreImage(c.place.x1, c.place.y1, image.get(), PutMode::Copy);
  }
}

// Draws the controls (draw) and gives each its zones, in the table's order.
void RegisterControls(bool draw) {
  for (const Control& c : kControls) {
    if (draw) OutTextXY(c.label.x, c.label.y, c.label.text);
    const Rect& p = c.place;
    if (c.kind == ControlKind::ArrowBox) {
      for (const Rect& square : kArrowSquares)
        AddZone(Inset(Moved(square, p.x1 - kArrowBox.x1, p.y1 - kArrowBox.y1), kZoneInset));
    } else {
      if (draw) DrawFrame(p);
      AddZone(Inset(p, kZoneInset));
    }
  }
}

bool EditChanged(const Selection& at, std::string_view workingName) {
  const VoiceSlot& slot = SlotAt(at.bank, at.slot);
  return workingName != slot.name.View() ||
         std::memcmp(EditBuffer().bytes, slot.data.bytes, kVoiceBytes) != 0;
}

// The window's close button: true when the editor is to end for a quit. A
// question put up and answered Cancel leaves the editor as it was.
bool ConfirmEditorQuit(const Selection& at, std::string_view workingName) {
  if (!EditChanged(at, workingName) && !AnyBankChanged()) return true;
  if (ConfirmBox(kQuitQuestion)) return true;
  ResetZones();
  RegisterControls(false);
  return false;
}

// MIDI learn: a right-click on a control binds the next control change to
// its field, or offers to forget the controller it has.
constexpr uint16_t kRightButton = 2;
constexpr ZoneCode kLearnDone = 243, kLearnCancel = 244;
constexpr Rect kLearnNotice = {334, 430, 631, 438};  // between the name and the buttons

void ShowLearnNotice(std::string_view text) {
  MouseHide();
  ClearRect(kLearnNotice.x1, kLearnNotice.y1, kLearnNotice.x2, kLearnNotice.y2);
  OutTextXY(kLearnNotice.x1, kLearnNotice.y1, text);
  MouseShow();
}

ZoneCode TakeLearnCommand() {
  if (LearnedControllerWaits()) return kLearnDone;
  TypedKey key;
  while (TakeTypedKey(key))
    if (key.code == kKeyEscape) return kLearnCancel;
  return kNoZone;
}

// Esc or a press anywhere stops the learning with nothing bound.
void LearnOrForget(ZoneCode code) {
  const VoiceFieldId field = kParameterMap[code - 1].field;
  const std::string name = LearnFieldName(field);
  WaitRelease();
  if (const ControllerMapping* m = FieldMapping(field)) {
    if (ConfirmBox("Forget CC " + std::to_string(m->number) + " (channel " +
                   std::to_string(m->channel + 1) + ") for " + name + " ?"))
      ForgetFieldMapping(field);
    WaitRelease();  // the press on the box is not the editor's
    ResetZones();
    RegisterControls(false);
    return;
  }
  ShowLearnNotice("Move a controller for " + name);
  SetLearning(true);
  const ZoneCode end = WaitZoneOrWheel(true, TakeLearnCommand, nullptr);
  uint8_t channel, number;
  if (end == kLearnDone && TakeLearnedController(channel, number))
    BindController(channel, number, field);
  SetLearning(false);
  if (end != kLearnDone && end != kLearnCancel) WaitRelease();
  ShowLearnNotice("");
}

constexpr char kLearnWhat[] = "Point at a parameter, then L";

// L's parameter: the arrow or value under the pointer, else the last one
// stepped or typed (focus); kNoZone for none.
ZoneCode LearnTarget(ZoneCode focus) {
  uint16_t buttons;
  int16_t x, y;
  MouseLastRead(buttons, x, y);
  const ZoneCode hit = HitTest(x, y);
  if (hit >= 1 && hit <= kParameterCodes) return hit;
  if (const ZoneCode value = ValueCodeAt(x, y)) return value;
  return focus;
}

ZoneCode FirstCodeOfField(VoiceFieldId field) {
  for (int code = 1; code <= kParameterCodes; ++code)
    if (kParameterMap[code - 1].field == field) return static_cast<ZoneCode>(code);
  return kNoZone;
}

// A bound controller's value, shown and drawn as an arrow's step is.
void SetFieldFromController(VoiceFieldId field, uint8_t value) {
  const ZoneCode code = FirstCodeOfField(field);
  const ParameterRow& row = kParameterMap[code - 1];
  WriteVoiceField(EditBuffer(), field, ScaledFieldValue(field, value));
  StepParameter(row.x, row.y, field, true, true);
  RefreshGraphs(code, false);
}

}  // namespace

void DrawEditorScreen() {
  ResetZones();
  MouseHide();
  ClearScreen();
  for (const Section& s : kSections) {
    OutTextXY(s.heading.x, s.heading.y, s.heading.text);
    DrawFrame(s.frame);
  }
  for (const GraphBox& g : kGraphBoxes)
    for (const int op : {kModulator, kCarrier}) {
      DrawFrame(OperatorBox(g.box, op));
      if (g.caption.text)
        OutTextXY(g.caption.x, static_cast<int16_t>(g.caption.y + OperatorDrop(op)),
                  g.caption.text);
    }
  DrawArrowBoxOnce();
  CopyArrowBoxes();  // the image is given back on return
  RegisterControls(true);
  MouseShow();
}

void DrawParametersAndGraphs() {
  MouseHide();
  for (int code = 1; code <= kParameterCodes; ++code) {
    ApplyParameterCode(static_cast<ZoneCode>(code), true);
    RefreshGraphs(static_cast<ZoneCode>(code), true);
  }
  MouseShow();
}

EditorEnd RunVoiceEditor(ZoneCode (*closeRequest)()) {
  const Selection at = CurrentSelection();
  std::string workingName(SlotAt(at.bank, at.slot).name.View());
  CopyVoiceToEditBuffer(at.bank, at.slot);
  DrawEditorScreen();
  MouseHide();
  OutTextXY(kNameText.x1, kNameText.y1, workingName);
  MouseShow();

  DrawParametersAndGraphs();
  WaitRelease();  // the press on EDIT is not the editor's first click
  SetLearnListening(true);
  SetThruControlFilter(LearnTakesController);  // the editor's controllers go no further

  const VoiceData opened = EditBuffer();  // Cancel brings it back
  Compare compare = {EditBuffer(), EditBuffer(), false};
  auto steps = std::make_unique<EditorSteps>();
  ZoneCode code;
  ZoneCode focus = kNoZone;  // the parameter stepped or typed last
  bool learnAsked = false;   // kLearnWhat shown
  bool quit = false;
  do {
    gCloseRequest = closeRequest;
    code = WaitZoneOrWheel(true, TakeEditorCommand, TakeEditorWheel);
    const bool ctrl = CtrlHeld();
    if (learnAsked) {
      ShowLearnNotice("");
      learnAsked = false;
    }
    if (code == kEditorLearn) {
      if (const ZoneCode target = LearnTarget(focus); target != kNoZone) {
        LearnOrForget(target);
      } else {
        ShowLearnNotice(kLearnWhat);
        learnAsked = true;
      }
      continue;
    }
    if (code == kEditorControl) {
      if (compare.hearingA) ToggleCompare(compare);  // a controller moves the edit
      VoiceFieldId field;
      uint8_t value;
      const EditorState before = {EditBuffer(), workingName};
      if (TakeMappedControl(field, value)) SetFieldFromController(field, value);
      const EditorState after = {EditBuffer(), workingName};
      if (!SameState(before, after)) {
        RecordEditorStep(*steps, before);
        AuditionVoice(EditBuffer());
      }
      continue;
    }
    if (code >= 1 && code <= kParameterCodes) {
      uint16_t buttons;
      int16_t x, y;
      MouseLastRead(buttons, x, y);
      if (buttons & kRightButton) {
        LearnOrForget(code);
        continue;
      }
    }
    if (code == kEditorCloseRequest) {
      if (compare.hearingA) ToggleCompare(compare);  // the question is about the edit
      quit = ConfirmEditorQuit(at, workingName);
      if (quit) break;
      continue;
    }
    if (code == kEditorUndo || code == kEditorRedo) {
      if (compare.hearingA) ToggleCompare(compare);  // the steps are the edit's
      StepEditor(*steps, code == kEditorUndo, workingName);
      continue;
    }
    const EditorState before = {EditBuffer(), workingName};
    const bool heardA = compare.hearingA;
    // A click on a value, then digits and Return: that value.
    if (code == kNoZone && !heardA) {
      uint16_t buttons;
      int16_t x, y;
      MouseLastRead(buttons, x, y);
      if (const ZoneCode valueCode = ValueCodeAt(x, y)) {
        focus = valueCode;
        WaitRelease();
        TypeValue(valueCode);
        AuditionVoice(EditBuffer());
        const EditorState after = {EditBuffer(), workingName};
        if (!SameState(before, after)) RecordEditorStep(*steps, before);
        continue;
      }
    }
    // An arrow steps on the press, and again while held.
    const bool arrow = code >= 1 && code <= kParameterCodes && !heardA;
    if (arrow) {
      focus = code;
      ApplyParameterCode(code, false);
      RefreshGraphs(code, false);
      RepeatHeldArrow(code);
    } else {
      WaitRelease();
    }
    if (code == kZoneCompare && ctrl && !compare.hearingA) {
      compare.snapshot = EditBuffer();
    } else if (code == kZoneCompare) {
      ToggleCompare(compare);
    } else if (compare.hearingA && code <= kParameterCodes) {
      ToggleCompare(compare);  // A is only heard: a click on a control goes back to the edit
      code = kNoZone;
    } else if (compare.hearingA && code == kZoneDone) {
      EditBuffer() = compare.edited;  // leaving keeps the edited voice
    } else if (code == kZoneCancel) {
      EditBuffer() = opened;  // the edit is thrown away: Export and KEEP take the slot's voice
    }
    if (code == kZoneNameField)
      EditLine(kNameText.x1, kNameText.y1, kNameText.x2, kNameText.y2, workingName);
    if (!arrow) {
      ApplyParameterCode(code, false);
      RefreshGraphs(code, false);
    }
    AuditionVoice(EditBuffer());  // after every click, whatever it hit
    if (!heardA && !compare.hearingA) {
      const EditorState after = {EditBuffer(), workingName};
      if (!SameState(before, after)) RecordEditorStep(*steps, before);
    }
  } while (code != kZoneCancel && code != kZoneDone);

  SetLearnListening(false);
  SetThruControlFilter(nullptr);
  if (code == kZoneDone) StoreVoice(at.bank, at.slot, EditBuffer(), workingName);
  ResetZones();
  MouseHide();
  ClearViewport();
  MouseShow();
  return quit ? EditorEnd::Quit : code == kZoneDone ? EditorEnd::Done : EditorEnd::Cancel;
}
