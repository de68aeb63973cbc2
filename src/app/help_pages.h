#pragma once
// The Help menu's popups: pages turned with Next and Previous, and the box
// about the program. Each puts back the screen it covered when it closes.
#include <string>

#include "app/help_text.h"
#include "ui/rect.h"

inline constexpr Rect kHelpBox = {24, 40, 615, 439};
inline constexpr Rect kAboutBox = {120, 150, 519, 329};

// Shows the book from its first page until Close, Esc or a press outside
// the box.
void ShowHelpBook(const HelpBook& book);
// The version, the licence, the MIDI ports and the audio device in use,
// until a press or Esc.
void ShowAboutBox();
// The lines the About box shows.
std::string AboutText();
