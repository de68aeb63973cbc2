#include "window/keyboard_picture.h"

#include <memory>

#include "midi/mpu.h"
#include "midi/split_thru.h"
#include "platform/midi_assembler.h"
#include "platform/surface.h"
#include "ui/mouse.h"
#include "ui/rect.h"
#include "window/recorder.h"

namespace {

// The three white key shapes the picture is built from, its first octave and
// the copies that make the other three.
constexpr PolyPoint kKeyLeftNarrowed[] = {{6, 377},  {6, 444},  {19, 444}, {19, 425},
                                          {15, 425}, {15, 377}, {6, 377}};
constexpr PolyPoint kKeyBothNarrowed[] = {{24, 425}, {24, 444}, {37, 444}, {37, 425}, {33, 425},
                                          {33, 377}, {28, 377}, {28, 425}, {24, 425}};
constexpr PolyPoint kKeyRightNarrowed[] = {{42, 425}, {42, 444}, {55, 444}, {55, 377},
                                           {46, 377}, {46, 425}, {42, 425}};

struct KeyCopy {
  int16_t x;
  int shape;  // 0, 1, 2: the saved images K1, K2, K3
};

constexpr Rect kKeyImages[] = {{6, 377, 19, 444}, {24, 377, 37, 444}, {42, 377, 57, 444}};
constexpr KeyCopy kKeyCopies[] = {{60, 0}, {78, 1}, {96, 1}, {114, 2}};
constexpr Rect kOctave = {6, 377, 127, 444};
constexpr int16_t kOctaveCopies[] = {132, 258, 384};
constexpr int16_t kOctaveWidth = 126;
constexpr int kOctaves = 4;
// The zone's sides lie outside the keys (a hit is strictly inside).
constexpr Rect kPictureZone = {5, 376, 506, 445};

// Each key of the first octave as the pixels it covers: a black key is the
// gap between two white keys' upper parts, a white key its upper and lower
// part. The other octaves are these moved by kOctaveWidth.
struct KeyArea {
  Rect part[2];
  int parts;
};
constexpr KeyArea kKeyAreas[12] = {
    {{{6, 377, 15, 424}, {6, 425, 19, 444}}, 2},       // C
    {{{16, 377, 27, 424}}, 1},                         // C#
    {{{28, 377, 33, 424}, {24, 425, 37, 444}}, 2},     // D
    {{{34, 377, 45, 424}}, 1},                         // D#
    {{{46, 377, 55, 424}, {42, 425, 55, 444}}, 2},     // E
    {{{60, 377, 69, 424}, {60, 425, 73, 444}}, 2},     // F
    {{{70, 377, 81, 424}}, 1},                         // F#
    {{{82, 377, 87, 424}, {78, 425, 91, 444}}, 2},     // G
    {{{88, 377, 99, 424}}, 1},                         // G#
    {{{100, 377, 105, 424}, {96, 425, 109, 444}}, 2},  // A
    {{{106, 377, 117, 424}}, 1},                       // A#
    {{{118, 377, 127, 424}, {114, 425, 127, 444}}, 2}  // B
};

// What the mouse sends: channel 1 directly, channel 2 into the thru.
constexpr uint8_t kLeftNoteOn = 0x90, kLeftNoteOff = 0x80;
constexpr uint8_t kRightNoteOn = 0x91;  // the thru splits it; its note-off is velocity 0
constexpr uint16_t kLeftButton = 1;
constexpr uint8_t kAllSoundOff = 0x78,
                  kAllNotesOff = 0x7B;  // controllers that end a channel's notes

struct Picture {
  uint16_t channels[kPictureKeys];  // bit c: the key sounds on channel c + 1
  bool shown[kPictureKeys];         // drawn inverted
  ZoneCode zone = kNoZone;
  MidiAssembler in;  // what MIDI in sends, message by message
};

Picture gPicture;

bool Contains(const Rect& r, int x, int y) {
  return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
}

void InvertKey(int key) {
  const KeyArea& area = kKeyAreas[key % 12];
  const int dx = kOctaveWidth * (key / 12);
  MouseHide();
  for (int i = 0; i < area.parts; ++i) {
    const Rect r = Moved(area.part[i], dx, 0);
    InvertImage(r.x1, r.y1, r.x2, r.y2);
  }
  MouseShow();
}

int KeyOf(int note) {
  const int key = note - kPictureLowestNote;
  return key >= 0 && key < kPictureKeys ? key : -1;
}

void MarkNote(int note, int channel, bool on) {
  const int key = KeyOf(note);
  if (key < 0) return;
  const auto bit = static_cast<uint16_t>(1u << channel);
  if (on)
    gPicture.channels[key] |= bit;
  else
    gPicture.channels[key] &= static_cast<uint16_t>(~bit);
}

void TakeMidiInMessage(const uint8_t* bytes, int count, void*) {
  if (count < 2 || bytes[0] >= 0xF0) return;  // real time and system messages
  const int kind = bytes[0] & 0xF0, channel = bytes[0] & 0x0F;
  if ((kind == 0x90 || kind == 0x80) && count == 3) {
    MarkNote(bytes[1], channel, kind == 0x90 && bytes[2] != 0);
  } else if (kind == 0xB0 && (bytes[1] == kAllNotesOff || bytes[1] == kAllSoundOff)) {
    for (uint16_t& c : gPicture.channels) c &= static_cast<uint16_t>(~(1u << channel));
  }
}

// Sends one message as the button plays it, and records it as MIDI in's:
// the recorder keeps what the picture plays, as the user hears it.
void PlayMessage(const uint8_t (&message)[3], bool left) {
  for (uint8_t b : message) {
    if (left)
      MpuWriteData(b);
    else
      SplitThruByte(b);
  }
  RecordPlayedMessage(message, 3);
}

void StartNote(int note, bool left) {
  const uint8_t message[3] = {left ? kLeftNoteOn : kRightNoteOn, static_cast<uint8_t>(note),
                              kPictureVelocity};
  PlayMessage(message, left);
  MarkNote(note, left ? 0 : 1, true);
}

void StopNote(int note, bool left) {
  const uint8_t message[3] = {left ? kLeftNoteOff : kRightNoteOn, static_cast<uint8_t>(note), 0};
  PlayMessage(message, left);
  MarkNote(note, left ? 0 : 1, false);
}

}  // namespace

void DrawKeyboardPicture() {
  const PolyPoint* shapes[] = {kKeyLeftNarrowed, kKeyBothNarrowed, kKeyRightNarrowed};
  const int counts[] = {7, 9, 7};
  std::unique_ptr<uint8_t[]> keys[3];
  for (int i = 0; i < 3; ++i) {
    FillPolygon(shapes[i], counts[i]);
    keys[i] = SaveArea(kKeyImages[i]);
  }
  for (const KeyCopy& copy : kKeyCopies)
    RestoreImage(copy.x, 377, keys[copy.shape].get(), PutMode::Copy);
  for (auto& key : keys) key.reset();
  auto octave = SaveArea(kOctave);
  for (int16_t x : kOctaveCopies) RestoreImage(x, 377, octave.get(), PutMode::Copy);
  for (bool& shown : gPicture.shown) shown = false;
}

void RegisterKeyboardPicture() {
  gPicture.zone = NextZoneCode();
  AddPlainZone(kPictureZone.x1, kPictureZone.y1, kPictureZone.x2, kPictureZone.y2);
}

ZoneCode KeyboardPictureZone() {
  return gPicture.zone;
}

int KeyboardPictureNoteAt(int x, int y) {
  const int octave = (x - kOctave.x1) / kOctaveWidth;
  if (x < kOctave.x1 || octave >= kOctaves) return -1;
  const int dx = kOctaveWidth * octave;
  for (int k = 0; k < 12; ++k)
    for (int i = 0; i < kKeyAreas[k].parts; ++i)
      if (Contains(Moved(kKeyAreas[k].part[i], dx, 0), x, y))
        return kPictureLowestNote + 12 * octave + k;
  return -1;
}

namespace {

int NoteUnder(int16_t x, int16_t y) {
  return KeyboardPictureNoteAt(x, y);
}

}  // namespace

void PlayKeyboardPicture() {
  uint16_t buttons;
  int16_t x, y;
  MouseLastRead(buttons, x, y);
  const bool left = (buttons & kLeftButton) != 0;
  int note = KeyboardPictureNoteAt(x, y);
  if (note >= 0) StartNote(note, left);
  // A position on no key (a gap, outside) keeps the key that sounds.
  for (;;) {
    const HeldPointer held = WaitHeldMove(note, NoteUnder, ShowSoundingKeys);
    if (held.released) break;
    if (note >= 0) StopNote(note, left);
    StartNote(held.cell, left);
    note = held.cell;
  }
  if (note >= 0) StopNote(note, left);
  ShowSoundingKeys();
}

void ShowSoundingKeys() {
  for (int key = 0; key < kPictureKeys; ++key) {
    const bool sounds = gPicture.channels[key] != 0;
    if (sounds == gPicture.shown[key]) continue;
    InvertKey(key);
    gPicture.shown[key] = sounds;
  }
}

bool KeyShownPressed(int note) {
  const int key = KeyOf(note);
  return key >= 0 && gPicture.shown[key];
}

void ResetKeyboardPicture() {
  gPicture = Picture{};
}

void NoteMidiInByte(uint8_t byte) {
  AssembleMidiByte(gPicture.in, byte, TakeMidiInMessage, nullptr);
}
