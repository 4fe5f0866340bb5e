#include <algorithm>
#include <charconv>
#include <cstdint>

#include "usable_processors.h"

namespace kalvoran {
namespace {

bool ReadNumber(std::string_view& text, std::int64_t& number) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

}  // namespace

std::optional<unsigned> ProcessorsOfCpuQuota(std::string_view cpuMax) {
  std::int64_t quota = 0;
  std::int64_t period = 0;
  if (!ReadNumber(cpuMax, quota) || !ReadNumber(cpuMax, period)) return std::nullopt;
  if (quota <= 0 || period <= 0) return std::nullopt;
  const std::int64_t processors = (quota + period - 1) / period;
  return static_cast<unsigned>(std::min<std::int64_t>(processors, 1 << 16));
}

}  // namespace kalvoran
