#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <thread>

#include "usable_processors.h"

namespace kalvoran {

// The process affinity, which start /affinity, a job object or the Task
// Manager narrow; it holds within the process's processor group.
unsigned UsableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  unsigned processors = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) != 0) {
    processors = static_cast<unsigned>(std::popcount(static_cast<std::uintptr_t>(process)));
  }
  if (processors == 0) processors = std::thread::hardware_concurrency();
  return std::max(processors, 1u);
}

}  // namespace kalvoran
