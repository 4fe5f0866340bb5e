#pragma once

#include <string>

namespace kalvoran {

// Qt's X11 drop decodes the URI list through Unicode before the program
// sees it, so a name whose bytes are not UTF-8 (Latin-1 from old shares and
// archives) arrives with U+FFFD in their place. Such a name is found again
// as the one entry of its folder that reads the same.
struct ReplacedNameLookup {
  enum class Result {
    Unchanged,  // nothing replaced, or nothing that reads the same
    Found,
    Ambiguous,  // several entries of folder read the same
  };
  Result result = Result::Unchanged;
  std::string path;
  std::string folder;
};

ReplacedNameLookup LookUpReplacedName(const std::string& path);

}  // namespace kalvoran
