#pragma once
// The texts of the Help menu: pages of lines, each at most kHelpLineChars
// characters and kHelpPageLines lines, lines separated by '\n'.
constexpr int kHelpLineChars = 68;
constexpr int kHelpPageLines = 25;

struct HelpPage {
  const char* title;
  const char* text;
};

struct HelpBook {
  const HelpPage* pages;
  int count;
};

extern const HelpBook kUsingHelpBook;
extern const HelpBook kParametersBook;
