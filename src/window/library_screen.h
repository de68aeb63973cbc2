#pragma once
// The Library screen: the voice library's questions in the program's own
// 640x480 style. A search line, the results in a scrolling list (name, slot,
// file; groups apart), a click on a result plays it as a click on the main
// screen does, TAKE appends it to the current bank, OPEN opens its file as
// the current bank, RESCAN scans the folders again (on a thread of its own,
// its progress on the screen). While the catalogue has files it could not
// read, the status line counts them and a click on it lists them (path and
// why) in the same list; a click there again, BACK or Esc shows the
// question's rows again. Esc or BACK returns.
#include <cstdint>

#include "library/questions.h"
#include "platform/disk_names.h"

// What the screen opens on: a question's answers, the library's folders (a
// folder typed in is added and scanned), or Find's answers while every
// folder is scanned again.
enum class LibraryPage : uint8_t { Answers, Folders, Rescan };

// The Library menu's items in order: each the page it opens, on its
// question.
struct LibraryMenuItem {
  const char* label;
  LibraryPage page;
  LibraryQuestion question;
};
constexpr LibraryMenuItem kLibraryMenuItems[] = {
    {QuestionRow(LibraryQuestion::Find).label, LibraryPage::Answers, LibraryQuestion::Find},
    {QuestionRow(LibraryQuestion::Duplicates).label, LibraryPage::Answers,
     LibraryQuestion::Duplicates},
    {QuestionRow(LibraryQuestion::SameNames).label, LibraryPage::Answers,
     LibraryQuestion::SameNames},
    {QuestionRow(LibraryQuestion::Near).label, LibraryPage::Answers, LibraryQuestion::Near},
    {QuestionRow(LibraryQuestion::Like).label, LibraryPage::Answers, LibraryQuestion::Like},
    {"Folders...", LibraryPage::Folders, LibraryQuestion::Find},
    {"Rescan", LibraryPage::Rescan, LibraryQuestion::Find},
    {QuestionRow(LibraryQuestion::Tagged).label, LibraryPage::Answers, LibraryQuestion::Tagged},
    {QuestionRow(LibraryQuestion::List).label, LibraryPage::Answers, LibraryQuestion::List},
    {QuestionRow(LibraryQuestion::Category).label, LibraryPage::Answers, LibraryQuestion::Category},
};

// Runs the screen on the page until the user returns; the main screen is
// then drawn again as it was (the banks show what TAKE and OPEN did).
void RunLibraryScreen(const LibraryMenuItem& item);

// A folder added to the library as the Folders page adds one typed there
// (scanned at once, or after the scan running), then that page shown.
void AddLibraryFolder(const DiskPath& folder);

// Closes the library (a scan running is stopped after its batch).
void ResetLibraryScreen();
