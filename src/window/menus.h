#pragma once
// The pull-down menus of the menu bar: where each hangs and its items, and
// the menus other than File, each chosen on release like File.
#include <cstdint>

// A menu hangs from the menu bar at x, its first item's text under its title.
struct Menu {
  int16_t x;
  const char* items;
};
constexpr int16_t kMenuY = 22;
constexpr Menu kFileMenu = {0, "Open   F3$Name$Save   F2$Erase  Del$$Import$Export$$Shell$Quit$"};
constexpr Menu kMidiMenu = {103, "Ports...$Resend keeps$All notes off$"};
constexpr Menu kOptionsMenu = {207, "Recorder...$Keep backup$Midi thru$Startup dir$$Save options$"};
constexpr Menu kLibraryMenu = {303,
                               "Find...$Duplicates$Same names$Near selected$Like selected$"
                               "Folders...$Rescan$"};
constexpr Menu kVoiceMenu = {415,
                             "Init voice$Randomize$Mutate...$Morph keeps...$Evolve...$Mark parent$$"
                             "Swap operators$Copy modulator to carrier$Copy carrier to modulator$"};
constexpr Menu kHelpMenu = {537, "Using help$Parameters$$About Tavrel$"};

void PullDown(const Menu& menu);
// Where row (from 1, separators counted) of a pulled-down menu writes its
// text's first character: the mark of a switch that is on goes there.
int16_t MenuRowMarkX(const Menu& menu);
int16_t MenuRowTextY(int row);

void RunMidiMenu();
void RunOptionsMenu();
void RunHelpMenu();
void RunVoiceMenu();
