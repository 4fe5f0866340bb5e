/*
 * Has the placed targets tidy a target's folder and passes the count removed to the log.
 */
#include "target_placing.h"

#include "platform/path_rules.h"

namespace kalvoran {

void TargetPlacing::Tidy(const std::string& target) {
  // Nothing removed, nothing logged.
  if (const std::size_t removed = placed_.TidyFolderOf(target); removed > 0) {
    log_.StagingRemoved(DirectoryPart(target, NATIVE_PATH_STYLE), removed);
  }
}

}  // namespace kalvoran
