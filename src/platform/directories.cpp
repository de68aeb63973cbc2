// The directories' rules that need no system call: masks, the order of
// a listing and the walk through it.
#include "platform/directories.h"

#include <algorithm>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/name_rules.h"
#include "platform/system_files.h"

namespace {

char LowerLetter(char c) {
  return static_cast<char>(LowerCp437(static_cast<uint8_t>(c)));
}

// One part (stem or extension) of a name against one part of a mask.
bool MatchPart(std::string_view name, std::string_view mask) {
  constexpr size_t kRoom = 256;  // a name has at most 255 bytes
  const size_t n = name.size(), m = mask.size();
  // The rows need n + 1 entries, at most 256 here, so this test must come before they are filled.
  if (n >= kRoom) return false;
  // next[i]: whether name[i..] matches mask[j + 1..]; row[i] the same for mask[j..].
  char rowStore[kRoom + 1], nextStore[kRoom + 1];
  char* row = rowStore;
  char* next = nextStore;
  std::fill(next, next + n + 1, 0);
  next[n] = 1;  // the empty mask matches only the empty rest of a name
  for (size_t j = m; j-- > 0;) {
    const char p = mask[j];
    const bool onlyMarksFollow = mask.find_first_not_of('?', j) == std::string_view::npos;
    // Runs from the name's end down because "*" reads row[i + 1], which must already belong to
    // this mask character.
    for (size_t i = n + 1; i-- > 0;) {
      bool match = false;
      if (p == '*') {
        // The star either takes nothing more (next[i]) or takes name[i] and stays in force (row[i
        // + 1]).
        match = next[i] || (i < n && row[i + 1]);
      } else if (p == '?') {
        match = (i < n && next[i + 1]) || (i == n && onlyMarksFollow);
      } else {
        match = i < n && LowerLetter(name[i]) == LowerLetter(p) && next[i + 1];
      }
      row[i] = match;
    }
    std::swap(row, next);
  }
  // The last swap left the row for the whole mask in next; with an empty mask it is still the
  // starting row, true only for an empty name.
  return next[0];
}

// "a.b.c" gives "a.b" and "c"; ".x" gives an empty stem; "a" and "a." both give an empty
// extension. The results are views into text and live no longer than it does.
void SplitAtLastDot(std::string_view text, std::string_view& stem, std::string_view& extension) {
  const size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) {
    stem = text;
    extension = {};
  } else {
    stem = text.substr(0, dot);
    extension = text.substr(dot + 1);
  }
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  // So "*" alone matches "a.b", while "*." goes on to the split and matches only names with an
  // empty extension.
  if (mask.find('.') == std::string_view::npos) return MatchPart(name, mask);
  std::string_view nameStem, nameExtension, maskStem, maskExtension;
  SplitAtLastDot(name, nameStem, nameExtension);
  SplitAtLastDot(mask, maskStem, maskExtension);
  return MatchPart(nameStem, maskStem) && MatchPart(nameExtension, maskExtension);
}

// Folds each name once, sorts indices rather than the hits, then moves every hit to its place. The
// keys stay lined up with the hits because nothing moves until the sort is over.
void SortSearchHits(DirSearch& search) {
  std::vector<std::string> keys;
  keys.reserve(search.hits.size());
  for (const DirSearch::Hit& hit : search.hits) keys.push_back(FoldNameCase(hit.name));
  std::vector<uint32_t> order(search.hits.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const int byKey = keys[a].compare(keys[b]);
    if (byKey != 0) return byKey < 0;
    const int byText = search.hits[a].name.compare(search.hits[b].name);
    // Different disk names can show the same text, as "?" replaces what the code page lacks; the
    // disk name then settles the order.
    return byText != 0 ? byText < 0 : search.hits[a].diskName < search.hits[b].diskName;
  });
  std::vector<DirSearch::Hit> sorted;
  sorted.reserve(order.size());
  for (uint32_t i : order) sorted.push_back(std::move(search.hits[i]));
  search.hits = std::move(sorted);
}

bool FindFirstEntry(DirSearch& search, std::string_view mask, uint8_t attributes, DirEntry& entry) {
  const std::string_view directory = DirectoryPart(mask);
  // Taking the rest by length relies on the directory part being the leading piece of the mask.
  return FindFirstEntryIn(search, ConvertNameToDisk(directory), mask.substr(directory.size()),
                          attributes, entry);
}

// At the end it returns false and leaves entry as it was.
bool FindNextEntry(DirSearch& search, DirEntry& entry) {
  if (search.next >= search.hits.size()) return false;
  const DirSearch::Hit& hit = search.hits[search.next++];
  entry.name = hit.name;
  entry.diskName = {hit.diskName};
  entry.attributes = hit.attributes;
  // The directory already ends in its "/", or is empty, so plain joining gives a usable path.
  if ((hit.attributes & kAttrArchive) && !MayWrite(search.directory + hit.diskName))
    entry.attributes |= kAttrReadOnly;
  return true;
}

DiskPath RealDirectoryPath(const DiskPath& path) {
  if (!IsDirectoryPath(path.bytes)) return {};
  return {CanonicalPath(path.bytes)};
}
