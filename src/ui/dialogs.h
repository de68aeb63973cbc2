#pragma once
// The modal dialog boxes: a message, a question, and File/Synth/Cancel.
#include <cstdint>
#include <string_view>

#include "ui/rect.h"

// The box every dialog opens in, in the middle of the screen; other waits
// that show a message open there too.
inline constexpr Rect kDialogBox = {188, 215, 446, 292};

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
