#pragma once
// The rules for names every backend shares: how a name on disk reads as
// text, how names compare, and the order of a listing. None asks the disk.
#include <string>
#include <string_view>

#include "platform/directories.h"

// How a name on disk (UTF-8) reads as text: code page 437, "?" marks.
std::string ShowDiskName(std::string_view diskName);

// Names are compared as their text shows them: code page 437, where case is
// ignored for every letter that has both cases there.
bool EqualNamesIgnoringCase(std::string_view a, std::string_view b);
std::string FoldNameCase(std::string_view text);

bool NameHasStar(std::string_view name);
bool NameHasMark(std::string_view name);

// Puts a search's hits in name order ignoring case; names that read alike
// keep a fixed order.
void SortSearchHits(DirSearch& search);
