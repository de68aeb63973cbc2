#pragma once
// The Help menu's popups: pages turned with Next and Previous, and the box
// about the program. Each puts back the screen it covered when it closes.
#include <string>

#include "ui/rect.h"
#include "window/help_text.h"

inline constexpr Rect kHelpBox = {24, 40, 615, 439};
inline constexpr Rect kAboutBox = {120, 150, 519, 341};
// The About box's lines start at one margin and stay a character clear of
// its right frame; a value too long for its line goes on onto one more.
inline constexpr int16_t kAboutTextX = kAboutBox.x1 + 16;
inline constexpr int kAboutLineChars = (kAboutBox.x2 - 8 - kAboutTextX) / 8;
inline constexpr int kAboutLinesMax = 12;

// Shows the book from its first page until Close, Esc or a press outside
// the box.
void ShowHelpBook(const HelpBook& book);
// The version, the licence, the MIDI ports and the audio device in use,
// until a press or Esc.
void ShowAboutBox();
// The MIDI learn page: how to bind a controller, then the bindings, one a
// line ("channel 1  CC 74   MOD FREQ"), as many as the page holds.
std::string LearnHelpText();
// The lines the About box shows, each at most kAboutLineChars characters,
// at most kAboutLinesMax of them.
std::string AboutText();
