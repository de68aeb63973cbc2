#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "window/library_screen.h"
#include "window/main_screen.h"
#include "window/menus.h"

namespace {

template <size_t item>
void OpenLibraryItem() {
  RunLibraryScreen(kLibraryMenuItems[item]);
}

// One row for each of the Library screen's menu items, opening the screen on it.
template <size_t... item>
constexpr std::array<MenuRow, sizeof...(item)> MakeLibraryRows(std::index_sequence<item...>) {
  return {MenuRow{kLibraryMenuItems[item].label, OpenLibraryItem<item>}...};
}

constexpr auto kLibraryRows =
    MakeLibraryRows(std::make_index_sequence<std::size(kLibraryMenuItems)>());

}  // namespace

constinit const Menu kLibraryMenu = {kZoneLibrary, 303, kLibraryRows.data(),
                                     static_cast<int>(kLibraryRows.size())};
