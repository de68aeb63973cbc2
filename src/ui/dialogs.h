#pragma once
// The modal dialog boxes: a message, a question, and File/Synth/Cancel.
#include <cstdint>
#include <string_view>

#include "ui/rect.h"

// The box every dialog opens in, in the middle of the screen; other waits
// that show a message open there too. Its frame runs one pixel inside it,
// and a line of kDialogLineChars characters centred at x = 317 keeps three
// blank columns from the frame on either side. It holds two lines; for a
// message longer than two lines hold, it grows upwards a line at a time.
inline constexpr Rect kDialogBox = {184, 215, 450, 292};
inline constexpr int kDialogLineChars = 32;

// A button: its outline and its label, which starts at (labelX, labelY).
// Its zone, where it has one, lies kZoneInset inside the outline.
struct Button {
  Rect frame;
  const char* label;
  int16_t labelX, labelY;
};

void DrawButton(const Button& button);

// What a quit on purpose asks while work would be lost.
inline constexpr char kQuitQuestion[] = "Quit and lose changes ?";

void MessageBox(std::string_view message);
bool ConfirmBox(std::string_view message);
uint8_t FileSynthBox(std::string_view message);  // 1 File, 2 Synth, 0 Cancel
uint8_t SaveQuitBox(std::string_view message);   // 2 OK, 1 Save, 0 Cancel
