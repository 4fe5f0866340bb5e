/*
 * Reads the process number out of a staging file's name and returns nothing for names of another
 * form.
 */
#include <charconv>
#include <optional>

#include "file_system.h"

namespace kalvoran {

std::optional<std::uint64_t> StagingOwner(std::string_view name) {
  constexpr std::string_view prefix = ".kalvoran-";
  constexpr std::string_view suffix = ".tmp";
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return std::nullopt;
  // Prefix and suffix cannot overlap, so the length does not wrap. ".kalvoran-4711-2.tmp" leaves
  // "4711-2" and gives 4711; a number too big for 64 bits gives nothing.
  name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return std::nullopt;
  const auto digits = [](std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(name.substr(0, dash)) || !digits(name.substr(dash + 1))) return std::nullopt;
  std::uint64_t process = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + dash, process);
  if (error != std::errc() || end != name.data() + dash) return std::nullopt;
  return process;
}

}  // namespace kalvoran
