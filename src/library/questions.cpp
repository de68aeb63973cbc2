/*
 * Answers a library question by running the query its enumerator selects and flattening the hits
 * or groups into one list of rows, keeping nothing between calls.
 */
#include "library/questions.h"

#include <iterator>

#include "library/categories.h"
#include "library/library.h"

namespace {

// Checks the number of rows only, and only while Category stays the last enumerator; QuestionRow
// indexes by value, so the rows must also keep the enum's order.
static_assert(std::size(kLibraryQuestions) == static_cast<size_t>(LibraryQuestion::Category) + 1,
              "one row per question");

std::vector<LibraryAnswerRow> HitRows(const std::vector<LibraryHit>& hits) {
  std::vector<LibraryAnswerRow> rows;
  rows.reserve(hits.size());
  for (const LibraryHit& h : hits) rows.push_back({h.voice, h.distance, false});
  return rows;
}

std::vector<LibraryAnswerRow> GroupRows(const std::vector<std::vector<uint32_t>>& groups) {
  std::vector<LibraryAnswerRow> rows;
  for (size_t g = 0; g < groups.size(); ++g) {
    // A gap goes between groups only: {4, 9} and {2, 7} give 4, 9, gap, 2, 7. Its voice 0 is also
    // a real index, so test gap first.
    if (g > 0) rows.push_back({0, 0, true});
    for (uint32_t v : groups[g]) rows.push_back({v, 0, false});
  }
  return rows;
}

}  // namespace

std::vector<LibraryAnswerRow> AskLibrary(const LibraryIndex& index, const LibraryAsk& ask) {
  switch (ask.question) {
    case LibraryQuestion::Find:
      return HitRows(FindVoicesByName(index, ask.text));
    case LibraryQuestion::Duplicates:
      return GroupRows(FindDuplicates(index));
    case LibraryQuestion::SameNames:
      return GroupRows(FindSameNames(index));
    case LibraryQuestion::Near:
      return HitRows(FindNearVoices(index, ask.voice, ask.count, ask.self));
    case LibraryQuestion::Like:
      return HitRows(
          FindLikeVoices(index, FeaturesOfVoice(index, ask.voice), ask.voice, ask.count, ask.self));
    case LibraryQuestion::Tagged:
    case LibraryQuestion::List:
      return HitRows(FindTaggedVoices(index, ask.text, ask.question == LibraryQuestion::List));
    case LibraryQuestion::Category: {
      VoiceCategory category;
      // An unknown category name gives an empty answer, and category is not read unless parsing
      // succeeded.
      if (!ParseVoiceCategory(ask.text, category)) return {};
      return HitRows(FindVoicesOfCategory(index, category));
    }
  }
  return {};
}
