#include "run_state.h"

namespace kalvoran {

// A close or a deletion that waits for the runs stays asked for through the
// runs that wait; a deletion wins over a close.
RunState NextRunState(RunState state, RunEvent event) {
  const bool ending = state == RunState::ClosingWhenDone || state == RunState::DeletingWhenDone;
  switch (event) {
    case RunEvent::Queued:
      return ending ? state : RunState::Queued;
    case RunEvent::Started:
      return ending ? state : RunState::Running;
    case RunEvent::Finished:
      return RunState::Idle;
    case RunEvent::CloseAsked:
      return state == RunState::Queued || state == RunState::Running ? RunState::ClosingWhenDone
                                                                     : state;
    case RunEvent::DeleteAsked:
      return state == RunState::Idle ? state : RunState::DeletingWhenDone;
  }
  return state;
}

}  // namespace kalvoran
