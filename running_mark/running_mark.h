#pragma once

namespace kalvoran {

// The name of the mark that a running program holds; the Windows installer
// and uninstaller look for it and wait until the program has ended, because
// Windows cannot replace or delete an executable that runs.
inline constexpr const wchar_t* RUNNING_MARK_NAME = L"Kalvoran.Running";

// Holds the mark until the process ends (the system lets go of it then);
// nothing on systems whose installers need no such mark.
void MarkProgramRunning();

}  // namespace kalvoran
