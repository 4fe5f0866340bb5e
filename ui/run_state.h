#pragma once

namespace kalvoran {

// Where the window is with its runs. Drops that come while a run is queued
// or going wait for it, and so does a close or a deletion of the window.
enum class RunState {
  Idle,              // the drop area takes drops
  Queued,            // a run starts when the event loop next turns
  Running,           // a run goes on
  ClosingWhenDone,   // a close came meanwhile: the window closes after the last run
  DeletingWhenDone,  // a deletion came meanwhile: the window goes after the last run
};

// What happens to the runs.
enum class RunEvent {
  Queued,       // paths to convert came while idle, or after a run while others wait
  Started,      // the queued run, or one called directly, begins
  Finished,     // the last run is over and nothing waits
  CloseAsked,   // the user closes the window
  DeleteAsked,  // the window is to be deleted
};

// The one place where the state changes.
RunState NextRunState(RunState state, RunEvent event);

}  // namespace kalvoran
