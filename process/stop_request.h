#pragma once

namespace kalvoran {

// The console's requests to stop (Ctrl+C, SIGTERM and SIGHUP, a closed
// terminal or SSH session, on POSIX; Ctrl+C and Ctrl+Break on Windows)
// become a flag that the run asks after every record, so that it stops
// between two records and puts nothing half done in place. A second
// request, of whichever kind, ends the program at once, also while it waits
// in a write; its staged files vanish with it. On POSIX it ends as the first
// request's signal ends a program, so the status still tells which one came
// first.
//
// SIGQUIT keeps its meaning, the end with a core dump, but the run stops at
// the next record first, so that the log so far is written; a second
// request, or a run that does not come to a record within two seconds, ends
// it at once.
void CatchStopRequests();

// 0 while no request came; else the exit status that tells which one did,
// as shells count it: 130 for Ctrl+C (SIGINT), 143 for SIGTERM or
// Ctrl+Break, 129 for SIGHUP, 131 for SIGQUIT.
int StopRequestStatus();

// After a SIGQUIT request, once the log is written: ends the program as
// SIGQUIT does. Returns when no SIGQUIT came.
void QuitIfRequested();

inline constexpr int EXIT_HANGUP = 129;
inline constexpr int EXIT_INTERRUPTED = 130;
inline constexpr int EXIT_QUIT = 131;
inline constexpr int EXIT_TERMINATED = 143;

}  // namespace kalvoran
