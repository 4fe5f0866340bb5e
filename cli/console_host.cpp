#include "console_host.h"

#include <cerrno>
#include <cstdio>

#include "control_characters.h"

namespace kalvoran {

bool ConsoleHost::IsChecked(SettingEntry entry) const {
  const auto found = checked_.find(entry);
  return found != checked_.end() && found->second;
}

// A full disk or a closed pipe does not stop the conversion, whose files
// are the real work; it only decides the exit status.
void ConsoleHost::AppendLog(std::string_view line) {
  jobDone_ = line == "Job done!";
  if (outputError_ != 0) return;
  const std::string shown = EscapeControlCharacters(line) + "\n";
  errno = 0;
  if (std::fwrite(shown.data(), 1, shown.size(), stdout) != shown.size() ||
      std::fflush(stdout) != 0) {
    outputError_ = errno != 0 ? errno : EIO;
  }
}

}  // namespace kalvoran
