#include <charconv>

#include "file_system.h"

namespace kalvoran {

bool StagingOwner(std::string_view name, std::uint64_t& process) {
  constexpr std::string_view prefix = ".kalvoran-";
  constexpr std::string_view suffix = ".tmp";
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return false;
  const auto digits = [](std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(name.substr(0, dash)) || !digits(name.substr(dash + 1))) return false;
  const auto [end, error] = std::from_chars(name.data(), name.data() + dash, process);
  return error == std::errc() && end == name.data() + dash;
}

}  // namespace kalvoran
