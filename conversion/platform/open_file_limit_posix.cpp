#include <sys/resource.h>

#include <algorithm>
#include <limits>

#include "open_file_limit.h"

namespace kalvoran {

// Many systems start a process with a soft limit of 256 or 1024 descriptors
// and a far higher hard limit that the process may raise it to itself.
std::size_t AllowOpenFiles(std::size_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  const auto toSize = [](rlim_t value) {
    return value == RLIM_INFINITY || value > std::numeric_limits<std::size_t>::max()
               ? std::numeric_limits<std::size_t>::max()
               : static_cast<std::size_t>(value);
  };
  const std::size_t soft = toSize(limit.rlim_cur);
  if (soft >= wanted) return soft;
  const std::size_t raised = std::min(wanted, toSize(limit.rlim_max));
  if (raised <= soft) return soft;
  limit.rlim_cur = static_cast<rlim_t>(raised);
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 ? raised : soft;
}

}  // namespace kalvoran
