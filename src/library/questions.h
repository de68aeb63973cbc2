#pragma once
// The questions the library answers from its voices in memory, one row each
// for every face that asks them: the command line's option, the Library
// menu's item, the Library screen's title and prompt, and what the question
// takes. A new question is one row here and one line in each face's table.
#include <cstdint>
#include <string>
#include <vector>

#include "library/library_index.h"
#include "library/queries.h"

enum class LibraryQuestion : uint8_t {
  Find,
  Duplicates,
  SameNames,
  Near,
  Like,
  Tagged,
  List,
  Category
};

// What a question is asked about besides the library.
enum class LibraryAsked : uint8_t { Nothing, Text, Voice };

struct LibraryQuestionRow {
  const char* option;     // on the command line
  const char* valueName;  // what the option takes, or nullptr
  const char* help;       // the option's line in the usage text
  const char* label;      // the Library menu's item
  const char* title;      // the Library screen's title bar
  const char* prompt;     // before the Library screen's search line
  LibraryAsked asked;
  bool distance;  // its rows carry a distance
};

constexpr LibraryQuestionRow kLibraryQuestions[] = {
    {"--find", "TEXT", "list the library's voices whose names contain TEXT", "Find...",
     "Library: Find", "Name:", LibraryAsked::Text, false},
    {"--duplicates", nullptr, "list the library's copies of one voice, whatever their names",
     "Duplicates", "Library: Duplicates", "Same voice:", LibraryAsked::Nothing, false},
    {"--same-names", nullptr, "list the library's voices of one name that differ", "Same names",
     "Library: Same names", "Same name:", LibraryAsked::Nothing, false},
    {"--near", "FILE[:SLOT]", "list the library's voices nearest to a voice by its parameters",
     "Near selected", "Library: Near selected", "Near:", LibraryAsked::Voice, true},
    {"--like", "FILE[:SLOT]", "list the library's voices that sound most like a voice",
     "Like selected", "Library: Like selected", "Like:", LibraryAsked::Voice, true},
    {"--tagged", "TAG", "list the library's voices that carry TAG (as --tag gave it)", "Tagged...",
     "Library: Tagged", "Tag:", LibraryAsked::Text, false},
    {"--list", "NAME", "list the voices tagged NAME in the order they were tagged", "List...",
     "Library: List", "List:", LibraryAsked::Text, false},
    {"--category", "NAME",
     "list the library's voices that sound as NAME: Keys, Organ, Brass, Reed/Wind, Strings, Pad, "
     "Bass, Lead, Bell/Mallet, Pluck, Percussion or FX",
     "Category...", "Library: Category", "Category:", LibraryAsked::Text, false},
};

constexpr const LibraryQuestionRow& QuestionRow(LibraryQuestion question) {
  return kLibraryQuestions[static_cast<int>(question)];
}

// One question with what it is asked about.
struct LibraryAsk {
  LibraryQuestion question = LibraryQuestion::Find;
  std::string text;          // Find: part of a name; Tagged, List: the tag (code page 437)
  VoiceData voice{};         // Near, Like: the voice asked about
  uint32_t self = kNoVoice;  // that voice in the index, left out of the answer
  int count = 0;             // Near, Like: how many of the nearest
};

// A row of an answer: a voice with its distance (0 where the question has
// none), or the gap between two groups of Duplicates and Same names.
struct LibraryAnswerRow {
  uint32_t voice;
  float distance;
  bool gap;
};

std::vector<LibraryAnswerRow> AskLibrary(const LibraryIndex& index, const LibraryAsk& ask);
