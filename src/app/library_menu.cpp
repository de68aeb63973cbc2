/*
 * Fills the Library menu with rows that each run RunLibraryScreen on one question; the row
 * functions take no argument, so every question has its own.
 */
#include <iterator>

#include "app/library_screen.h"
#include "app/main_screen.h"
#include "app/menus.h"

namespace {

void AskFind() {
  RunLibraryScreen(LibraryQuery::Find);
}

void AskDuplicates() {
  RunLibraryScreen(LibraryQuery::Duplicates);
}

void AskSameNames() {
  RunLibraryScreen(LibraryQuery::SameNames);
}

void AskNear() {
  RunLibraryScreen(LibraryQuery::Near);
}

void AskLike() {
  RunLibraryScreen(LibraryQuery::Like);
}

void AskFolders() {
  RunLibraryScreen(LibraryQuery::Folders);
}

// Rescan starts a scan of the catalogue's folders and, like Find, lists voices by the search text.
void AskRescan() {
  RunLibraryScreen(LibraryQuery::Rescan);
}

// Each row opens the Library screen on its question.
constexpr MenuRow kLibraryRows[] = {
    {"Find...", AskFind},       {"Duplicates", AskDuplicates}, {"Same names", AskSameNames},
    {"Near selected", AskNear}, {"Like selected", AskLike},    {"Folders...", AskFolders},
    {"Rescan", AskRescan},
};

}  // namespace

constinit const Menu kLibraryMenu = {kZoneLibrary, 303, kLibraryRows, std::size(kLibraryRows)};
