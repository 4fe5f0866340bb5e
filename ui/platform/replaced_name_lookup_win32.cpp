#include "replaced_name_lookup.h"

namespace kalvoran {

// Names are Unicode here and a drop hands them over as they are.
ReplacedNameLookup LookUpReplacedName(const std::string& path) {
  return {ReplacedNameLookup::Result::Unchanged, path, {}};
}

}  // namespace kalvoran
