/*
 * Turns a group code into its file and lines, making them once per target folder.
 */
#include "group_routes.h"

namespace kalvoran {

GroupRoutes::Route& GroupRoutes::For(std::string_view sHWG) {
  if (naming_.ZielVerzeichnis() != zielVerzeichnis_) {
    byKey_.Clear();
    routes_.clear();
    zielVerzeichnis_ = naming_.ZielVerzeichnis();
  }
  Route*& route = byKey_[CodeKey(sHWG)];
  if (route != nullptr) return *route;
  const std::string& name = naming_.GroupName(sHWG);
  placing_.Tidy(name);
  GroupFiles::GroupFile& file = files_.Find(name);
  // A deque's elements stay put when it grows at the end, so the table's pointers hold.
  route = &routes_.emplace_back(name, file, inFilename_);
  return *route;
}

}  // namespace kalvoran
