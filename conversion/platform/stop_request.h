#pragma once

namespace kalvoran {

// The console's requests to stop (Ctrl+C and SIGTERM on POSIX; Ctrl+C and
// Ctrl+Break on Windows) become a flag that the run asks after every
// record, so that it stops between two records and puts nothing half done
// in place. A second request ends the program at once; its staged files
// vanish with it.
void CatchStopRequests();

// 0 while no request came; else the exit status that tells which one did,
// as shells count it: 130 for Ctrl+C (SIGINT), 143 for SIGTERM or
// Ctrl+Break.
int StopRequestStatus();

inline constexpr int EXIT_INTERRUPTED = 130;
inline constexpr int EXIT_TERMINATED = 143;

}  // namespace kalvoran
